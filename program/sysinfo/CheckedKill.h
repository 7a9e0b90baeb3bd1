// Terminating the process that a snapshot saw, and no other: the pid is opened, the start time
// of the process it names now is read and compared with the snapshot's, and only when both
// match is the process terminated. A check that cannot be made refuses the kill.
#pragma once

#include "platform/Win32.h"

// The system calls the kill makes; tests hand in their own to see each step fail.
struct TKillSystem {
    HANDLE (*Open)(DWORD access, BOOL inheritHandle, DWORD pid);
    bool (*CreationTime)(HANDLE process, LONGLONG& creationTime);
    BOOL (*Terminate)(HANDLE process, UINT exitCode);
    BOOL (*Close)(HANDLE handle);
    void (*Pause)(DWORD milliseconds);
};
const TKillSystem& SystemKill();

// Raises "Cannot open process, pid=N" (through ThrowLastError) when the pid cannot be opened,
// when the start time of the process it names cannot be read (its own error), or when that
// process started at another time (ERROR_NO_SUCH_PROCESS); "Cannot terminate process" when
// the termination fails. After a kill, pauses 500 ms so that the lists that are refreshed
// right after no longer hold the process.
void KillCheckedProcess(DWORD pid, LONGLONG creationTime, const TKillSystem& system = SystemKill());
