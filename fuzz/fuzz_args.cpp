// Fuzzes the environ and cmdline parsers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/ProcArgs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t total = 0;
    for (const auto& s : vlinux::SplitEnvironment(bytes)) total += s.size() + 1;
    // One separator is counted per entry, and the last entry may lack its own: an unterminated
    // "A=1" is 3 bytes but counts as 4.
    if (total > size + 1) __builtin_trap();
    if (vlinux::JoinCommandLine(bytes).size() > size) __builtin_trap();
    return 0;
}
