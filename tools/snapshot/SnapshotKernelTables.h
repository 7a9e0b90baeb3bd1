// The kernel commands' tables, read through the helper's device: the open handles of one
// process, the interrupt table and the system service table, each entry with the module that
// owns its routine. Where a table cannot be read it has no rows and its Error says why.
#pragma once

#include "platform/Win32.h"
#include "program/sysinfo/LocalPSAPI.h"
#include "tools/snapshot/SnapshotTable.h"

// The Error of a handles table whose query the helper could not answer (not a refusal).
extern const char* const HandleTableProblem;

TSnapshotTable HandlesTable(HANDLE device, TLocalPSAPI& provider, DWORD pid);
TSnapshotTable InterruptsTable(HANDLE device, TLocalPSAPI& provider);
TSnapshotTable ServicesTable(HANDLE device, TLocalPSAPI& provider);
