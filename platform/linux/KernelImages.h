// Parsers of the kernel's lists of its loaded images: /proc/modules and /proc/kallsyms.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlinux {

// One line of /proc/modules: "name size refcount deps state address [taints]".
struct LoadedModule {
    std::string Name;
    uint64_t Size = 0;
    uint64_t Address = 0;  // 0 when the kernel hides addresses
};

// Every well-formed line, in file order; a garbled line is skipped.
std::vector<LoadedModule> ParseProcModules(std::string_view text);

// Where the kernel image lies, from /proc/kallsyms.
struct KernelExtent {
    uint64_t Text = 0;  // address of _text; 0 when absent or hidden
    uint64_t End = 0;   // address of _end; without it, the highest address of a kernel symbol
};

// Only the kernel's own symbols count (lines without a "[module]" column).
KernelExtent ParseKallsyms(std::string_view text);

}  // namespace vlinux
