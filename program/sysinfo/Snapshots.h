// The snapshots the main window keeps: the process list, each process's module list, the
// driver list. Each ensure operation builds its list only when it is empty, so a list is read
// on first use and kept until the window empties it (Refresh).
#pragma once

#include <vector>

#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/LocalPSAPI.h"

// The processes, in NameLess order, each with its ParentValid computed.
void EnsureProcesses(TLocalPSAPI& provider, std::vector<TProcessInfo>& processes);

// The modules of one process: the main executable first, the others in NameLess order.
void EnsureModules(TLocalPSAPI& provider, TProcessInfo& process);

// The drivers in NameLess order, with the sizes derived from the base order.
void EnsureDrivers(TLocalPSAPI& provider, std::vector<TDriverInfo>& drivers);

// Lowers each driver's ImageSize to the room up to the next-higher base (for the highest, to
// the top of the address space). The list is in enumeration order.
void DeriveDriverSizes(std::vector<TDriverInfo>& drivers);
