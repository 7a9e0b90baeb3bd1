#include <algorithm>

#include "platform/rtl/BusyScope.h"
#include "program/sysinfo/FileHelpers.h"
#include "program/sysinfo/GrowingEnumeration.h"
#include "program/sysinfo/Snapshots.h"

void TLocalPSAPI::GetModuleList(std::vector<TModuleInfo>& modules, TProcessObject* process)
{
    TBusyScope busy;
    TDescriptionScope descriptions;
    modules.clear();

    JTVSafePtr<HMODULE> handles;
    DWORD count = 0;
    const bool enumerated =
        process != nullptr &&
        EnumerateGrowing(handles, count, [this, process](HMODULE* array, int capacity, DWORD& n) {
            return EnumModules(*process, array, capacity, n);
        });
    if (!enumerated) {
        // A process that could not be opened at all is refused; otherwise the enumeration's
        // error says why there is no list.
        const DWORD error = process != nullptr ? GetLastError() : ERROR_ACCESS_DENIED;
        TModuleInfo placeholder(*this, nullptr, nullptr);
        placeholder.Name = placeholder.FullName = ModuleListPlaceholder(error);
        modules.push_back(placeholder);
        return;
    }
    modules.reserve(count);
    for (DWORD i = 0; i < count; ++i) modules.push_back(TModuleInfo(*this, process, handles[i]));
}

void EnsureModules(TLocalPSAPI& provider, TProcessInfo& process)
{
    if (!process.Modules.empty()) return;
    // A record filled by hand is opened now. One read from the system that could not open its
    // process stands as the process that cannot be opened: the pid may name another by now.
    if (!process.Process && !process.ReadFromSystem)
        process.Process = provider.OpenProcessObject(process.Pid);
    provider.GetModuleList(process.Modules, process.Process.get());
    // Entry 0 is the main executable and stays first.
    if (process.Modules.size() > 1) SortByName(process.Modules.begin() + 1, process.Modules.end());
}
