// Processes: EnumProcesses, OpenProcess, CloseHandle, GetCurrentProcess, GetCurrentProcessId,
// TerminateProcess and ReadProcessMemory of Win32.h, over /proc and pidfds.
#pragma once

#include "platform/Win32.h"
