// What one read of /proc/PID/stat tells about a process beyond its fields: which process it is
// (its start time), which program image it runs (addresses that exec gives anew) and whether we
// may read its memory. A process object reads it when it is opened.
#pragma once

#include <cstdint>
#include <string_view>

namespace vlinux {

// The kernel hides the address-space fields of a process that the reader may not ptrace-read
// (start and end of code shown as 1, stack start as 0), and a process without an address space
// (a kernel thread, a zombie) shows them all as 0.
enum class MemoryAccess {
    Unknown,         // the line ends before those fields (an old or a fixture format)
    NoAddressSpace,  // nothing to read, so nothing to refuse
    Denied,
    Granted,
};

struct ProcessIdentity {
    uint64_t StartTime = 0;  // clock ticks after boot (field 22)
    // The parent at that read (field 4); ParentKnown is false when the field is no number.
    uint32_t ParentPid = 0;
    bool ParentKnown = false;
    // Fields exec sets afresh and that stay put while one program runs: start and end of code,
    // start of stack, start and end of the arguments and of the environment (26-28, 48-51).
    // With address-space randomisation each exec gives other values. A field the line does
    // not carry is 0.
    uint64_t ImageSignature[7] = {};
    MemoryAccess Memory = MemoryAccess::Unknown;

    bool SameImage(const ProcessIdentity& other) const;
};

// False when the text is not a stat line: no pid, no parentheses around the command, or no
// start time (field 22).
bool ParseProcessIdentity(std::string_view text, ProcessIdentity& identity);

}  // namespace vlinux
