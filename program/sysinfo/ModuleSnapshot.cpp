#include <algorithm>

#include "platform/rtl/BusyScope.h"
#include "program/sysinfo/GrowingEnumeration.h"
#include "program/sysinfo/Snapshots.h"

void TLocalPSAPI::GetModuleList(std::vector<TModuleInfo>& modules, DWORD pid)
{
    TBusyScope busy;
    modules.clear();

    JTVSafePtr<HMODULE> handles;
    DWORD count = 0;
    const bool enumerated =
        EnumerateGrowing(handles, count, [this, pid](HMODULE* array, int capacity, DWORD& n) {
            return EnumModules(pid, array, capacity, n);
        });
    if (!enumerated) {
        modules.push_back(TModuleInfo(*this, 0, nullptr));
        return;
    }
    modules.reserve(count);
    for (DWORD i = 0; i < count; ++i) modules.push_back(TModuleInfo(*this, pid, handles[i]));
}

void EnsureModules(TLocalPSAPI& provider, TProcessInfo& process)
{
    if (!process.Modules.empty()) return;
    provider.GetModuleList(process.Modules, process.Pid);
    // Entry 0 is the main executable and stays first.
    if (process.Modules.size() > 1)
        std::sort(process.Modules.begin() + 1, process.Modules.end(), NameLess);
}
