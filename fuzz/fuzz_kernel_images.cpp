// Fuzzes the /proc/modules and /proc/kallsyms parsers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/KernelImages.h"

// Gives the same bytes to both parsers; the module list is dropped, so only a crash can fail that
// half.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vlinux::ParseProcModules(text);
    const vlinux::KernelExtent extent = vlinux::ParseKallsyms(text);
    // An End of 0 skips the order check; an End equal to Text passes.
    if (extent.End != 0 && extent.End < extent.Text) __builtin_trap();
    return 0;
}
