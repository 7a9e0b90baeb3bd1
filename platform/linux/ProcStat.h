// Parsers of a process's /proc/PID/stat and of /proc/stat: pure functions over text, so
// that tests and fuzzers call them directly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vlinux {

// The fields of /proc/PID/stat that the layer uses.
struct ProcStat {
    uint32_t Pid = 0;
    std::string Command;  // the comm between the parentheses (may hold blanks and parentheses)
    char State = 0;
    uint32_t ParentPid = 0;
    uint64_t Flags = 0;      // the kernel's PF_ flags of the task (field 9)
    uint64_t StartTime = 0;  // clock ticks after boot (field 22)
};

// False when the text is not a stat line (no parentheses, too few or non-numeric fields).
bool ParseProcStat(std::string_view text, ProcStat& stat);

// The "btime" line of /proc/stat: boot time in seconds since 1970.
bool ParseBootTime(std::string_view text, uint64_t& bootTime);

}  // namespace vlinux
