// Fuzzes the parsers of /proc/PID/stat and /proc/stat.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/ProcStat.h"

// Runs both parsers over one text, the second whatever the first returned.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vlinux::ProcStat stat;
    // A command longer than the whole input would hold bytes the text never had; after a failed
    // parse it goes unchecked.
    if (vlinux::ParseProcStat(text, stat) && stat.Command.size() > size) __builtin_trap();
    uint64_t bootTime = 0;
    vlinux::ParseBootTime(text, bootTime);
    return 0;
}
