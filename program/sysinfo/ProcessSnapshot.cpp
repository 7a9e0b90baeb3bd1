#include <algorithm>

#include "platform/rtl/BusyScope.h"
#include "program/sysinfo/FileHelpers.h"
#include "program/sysinfo/GrowingEnumeration.h"
#include "program/sysinfo/Snapshots.h"

void TLocalPSAPI::GetProcessList(std::vector<TProcessInfo>& processes)
{
    TBusyScope busy;
    TDescriptionScope descriptions;
    processes.clear();

    JTVSafePtr<DWORD> ids;
    DWORD count = 0;
    const bool enumerated = EnumerateGrowing(
        ids, count,
        [this](DWORD* array, int capacity, DWORD& n) { return EnumProcessIds(array, capacity, n); },
        FirstProcessEnumerationCapacity);
    if (!enumerated) return;

    // One of the ids is expected to be 0, the idle process, which is never listed.
    processes.reserve(count > 0 ? count - 1 : 0);
    for (DWORD i = 0; i < count; ++i)
        if (ids[i] != 0) processes.push_back(TProcessInfo(*this, ids[i]));

    ComputeParentsValid(processes);
}

void EnsureProcesses(TLocalPSAPI& provider, std::vector<TProcessInfo>& processes)
{
    if (!processes.empty()) return;
    provider.GetProcessList(processes);
    if (!processes.empty()) SortByName(processes.begin(), processes.end());
}
