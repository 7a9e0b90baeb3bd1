// The index of the shared libraries in use on the machine: each file once (by its full path
// without regard to case), with the processes that map it.
#pragma once

#include <vector>

#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/LocalPSAPI.h"

// One process that uses a DLL.
struct TDLLProcess : TBaseNamedObject {
    int ProcessIndex = 0;    // position of the process record in the process list
    AnsiString Description;  // "FileDescription" of the process's image
};

// One DLL file; the number of its users is its reference count.
struct TLoadedDLL : TBaseNamedObject {
    std::vector<TDLLProcess> Users;  // one entry each time a process has it, in list order
    AnsiString Description;          // "FileDescription" of the DLL's file
};

// Builds usedDLLs (which must be empty) from every module list of every process, after the
// process list and each module list are ensured; in NameLess order.
void BuildUsedDLLs(TLocalPSAPI& provider, std::vector<TProcessInfo>& processes,
                   std::vector<TLoadedDLL>& usedDLLs);

// BuildUsedDLLs when usedDLLs is empty.
void EnsureUsedDLLs(TLocalPSAPI& provider, std::vector<TProcessInfo>& processes,
                    std::vector<TLoadedDLL>& usedDLLs);

// The address at which the user-th user of dll has loaded it: the BaseAddress of the first
// module of that process whose FullName equals the DLL's, ignoring the case of a to z only;
// 0 when none does.
DWORD_PTR GetLoadAddress(const TLoadedDLL& dll, const std::vector<TProcessInfo>& processes,
                         int user);
