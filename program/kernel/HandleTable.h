// The handle table of one process: its open handles (on Linux its open descriptors) from the
// system's handle table, each named by the helper.
#pragma once

#include <vector>

#include "platform/Win32.h"
#include "program/kernel/KernelAccess.h"
#include "program/kernel/SystemTables.h"
#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/PHandle.h"

// The first size offered to the handle-table query (room for tens of thousands of entries, so
// that one query usually does); the buffer grows from there until the table fits.
constexpr ULONG InitialHandleBufferBytes = 1024 * 1024;
// A table that needs more than this is not read (the process shows no handles).
constexpr ULONG MaximumHandleBufferBytes = 512u * 1024 * 1024;

// Fills the process's Handles when it is empty: every entry of the handle table whose owner is
// this process (HandleBelongsTo), in table order, named by the helper; an entry the helper
// refuses to name is left out. A failed query leaves the list empty and gives false (the table
// could not be read); otherwise true, also for a list already filled.
bool ReadProcessHandles(HANDLE driverHandle, TProcessInfo& process,
                        TKernelAccess& kernel = LocalKernelAccess());

// Whether a handle-table entry is one of the process's: Linux compares the whole owner id, NT
// only its low 16 bits (each OS's form is in linux/ or nt/).
bool HandleBelongsTo(const SYSTEM_HANDLE_TABLE_ENTRY_INFO& entry, DWORD pid);

// The name of the handle's object type in the running system's list (or the given one).
AnsiString ObjectTypeName(const TPHandle& handle);
AnsiString ObjectTypeName(const TPHandle& handle, TSystemTables tables);
