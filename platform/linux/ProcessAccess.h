// What the Linux process-property helpers read through an open process handle. Every read goes
// through the handle's /proc directory fd, so that all of one process's files come from the same
// process, even when its pid is reused meanwhile.
#pragma once

#include <cstdint>
#include <string>

#include "platform/Win32.h"

namespace vlinux {

// What status says of a process that the helpers need, taken from what its open read: the
// parent from its stat line, the effective user from the owner of its /proc directory.
struct ProcessStatus {
    DWORD ParentPid = 0;
    uint32_t EffectiveUid = 0;
};

bool ReadProcessStatus(HANDLE process, ProcessStatus& status);

// Start time (field 22 of /proc/PID/stat) as a FILETIME value: 100 ns units since 1601-01-01,
// from the boot time of /proc/stat plus the start time on the boot clock; below one tick, the
// process's creation serial (so the value tells apart processes of one tick).
bool ReadProcessStartTime(HANDLE process, LONGLONG& fileTime);

// Up to maxBytes bytes of a file of the process's /proc directory ("environ", "cmdline").
// An empty file is a success with no bytes (kernel threads, zombies). It is read in one read:
// the kernel gives either file whole, up to the count, at each read.
bool ReadProcessFile(HANDLE process, const char* name, std::string& bytes, size_t maxBytes);

// The machine's host name, read once per run.
std::string HostName();

// The name of a user id, looked up once per run with getpwuid_r; false when it has none
// (cached too).
bool UserNameOf(uint32_t uid, std::string& name);

}  // namespace vlinux
