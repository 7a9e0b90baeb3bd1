#include <algorithm>
#include <limits>

#include "platform/rtl/BusyScope.h"
#include "program/sysinfo/GrowingEnumeration.h"
#include "program/sysinfo/Snapshots.h"

void TLocalPSAPI::GetDriverList(std::vector<TDriverInfo>& drivers)
{
    TBusyScope busy;
    drivers.clear();

    JTVSafePtr<LPVOID> bases;
    DWORD count = 0;
    const bool enumerated =
        EnumerateGrowing(bases, count, [this](LPVOID* array, int capacity, DWORD& n) {
            return EnumDriverBases(array, capacity, n);
        });
    if (!enumerated) return;
    drivers.reserve(count);
    for (DWORD i = 0; i < count; ++i)
        drivers.push_back(TDriverInfo(*this, reinterpret_cast<DWORD_PTR>(bases[i])));
    DeriveDriverSizes(drivers);
}

void DeriveDriverSizes(std::vector<TDriverInfo>& drivers)
{
    if (drivers.empty()) return;
    struct di {
        size_t Index;
        DWORD_PTR Base;
    };
    std::vector<di> order;
    order.reserve(drivers.size());
    for (size_t i = 0; i < drivers.size(); ++i) order.push_back({i, drivers[i].ImageBase});
    std::sort(order.begin(), order.end(), [](const di& a, const di& b) { return a.Base < b.Base; });

    for (size_t k = 0; k + 1 < order.size(); ++k) {
        const DWORD_PTR gap = order[k + 1].Base - order[k].Base;
        DWORD_PTR& size = drivers[order[k].Index].ImageSize;
        if (gap < size) size = gap;
    }
    const di& highest = order.back();
    const DWORD_PTR room = std::numeric_limits<DWORD_PTR>::max() - highest.Base;
    DWORD_PTR& size = drivers[highest.Index].ImageSize;
    if (room < size) size = room;
}

void EnsureDrivers(TLocalPSAPI& provider, std::vector<TDriverInfo>& drivers)
{
    if (!drivers.empty()) return;
    provider.GetDriverList(drivers);
    if (!drivers.empty()) SortByName(drivers.begin(), drivers.end());
}
