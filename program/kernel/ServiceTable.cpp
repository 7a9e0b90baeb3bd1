/*
 * Reads the system service table through the helper and describes each service by number, handler
 * address, argument bytes and owning driver. ReadServiceTable asks for the count, sizes a buffer
 * from it, fetches the table and passes it to DecodeServiceTable once the sizes agree. Service
 * names are not stored in the entries but looked up on demand from the number.
 */
#include "program/kernel/ServiceTable.h"

#include <cstring>

#include "platform/rtl/BusyScope.h"
#include "platform/rtl/FormatText.h"
#include "program/kernel/InterruptTable.h"
#include "program/kernel/ServiceNames.h"
#include "program/sysinfo/SafePtr.h"
#include "program/sysinfo/Snapshots.h"
#include "shared/KvoProtocol.h"

// The reply holds count addresses followed by one argument byte per service. With 248 services and
// 4-byte addresses the argument bytes start at offset 992 and the reply takes 1240 bytes. No
// length is checked here, so the caller must have done it.
void DecodeServiceTable(const void* reply, DWORD count, size_t addressBytes,
                        const std::vector<TDriverInfo>& drivers,
                        std::vector<TNTCallDescriptor>& entries)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(reply);
    const unsigned char* argumentBytes = bytes + size_t(count) * addressBytes;
    entries.reserve(entries.size() + count);
    for (DWORD i = 0; i < count; ++i) {
        ULONGLONG address = 0;  // little-endian, as both systems store it
        // Runs from the highest byte down to byte 0, so 78 56 34 12 becomes 0x12345678. Going byte
        // by byte handles either address size without needing alignment.
        for (size_t b = addressBytes; b-- > 0;)
            address = (address << 8) | bytes[size_t(i) * addressBytes + b];
        TNTCallDescriptor entry;
        entry.Number = static_cast<int>(i);
        entry.Handler = static_cast<DWORD_PTR>(address);
        entry.ArgumentBytes = argumentBytes[i];
        entry.DriverName = OwningDriverName(drivers, entry.Handler);
        entries.push_back(std::move(entry));
    }
}

DWORD ReadServiceTable(HANDLE driverHandle, TLocalPSAPI& provider,
                       std::vector<TDriverInfo>& drivers, std::vector<TNTCallDescriptor>& entries,
                       TKernelAccess& kernel)
{
    if (!entries.empty()) return ERROR_SUCCESS;
    if (driverHandle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    TBusyScope busy;
    EnsureDrivers(provider, drivers);

    // Has to be called directly after the failed request, before another call changes the last
    // error.
    const auto failed = [] {
        const DWORD error = GetLastError();
        return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
    };
    uint32_t count = 0;
    DWORD returned = 0;
    if (!kernel.DeviceRequest(driverHandle, IOCTL_GET_SERVICE_COUNT, nullptr, 0, &count,
                              KVO_SERVICE_COUNT_BYTES, returned))
        return failed();
    // The count is the helper's word: before anything is allocated for it, its tables must fit
    // the largest reply a request can carry, and the reply must then hold exactly those tables.
    const uint64_t tableBytes = KvoServiceTableBytes(count);
    if (returned != KVO_SERVICE_COUNT_BYTES || count == 0 || tableBytes > MaximumServiceTableBytes)
        return ERROR_INVALID_DATA;
    JTVSafePtr<unsigned char> table(new unsigned char[static_cast<size_t>(tableBytes)]);
    if (!kernel.DeviceRequest(driverHandle, IOCTL_READ_SERVICE_TABLE, nullptr, 0, table.Get(),
                              static_cast<DWORD>(tableBytes), returned))
        return failed();
    // The buffer starts uninitialised, so a shorter reply would have its unfilled bytes decoded as
    // addresses.
    if (returned != tableBytes) return ERROR_INVALID_DATA;
    DecodeServiceTable(table.Get(), count, sizeof(KVO_ADDRESS), drivers, entries);
    return ERROR_SUCCESS;
}

AnsiString ServiceName(const TNTCallDescriptor& entry, TSystemTables tables)
{
    // The cast below would turn -1 into 4294967295, so a negative number is answered before it.
    if (entry.Number < 0) return UnknownServiceName;
    return ServiceNameIn(tables, static_cast<DWORD>(entry.Number));
}

AnsiString ServiceName(const TNTCallDescriptor& entry)
{
    return ServiceName(entry, RunningNameTables());
}

AnsiString ServiceHandlerText(DWORD_PTR handler)
{
    // The width follows the build's pointer size, not the value, so addresses line up in a column:
    // 8 digits or 16, with leading zeros.
    if (sizeof(DWORD_PTR) > 4)
        return FormatText("0x%016llX", static_cast<unsigned long long>(handler));
    return FormatText("0x%08X", static_cast<unsigned>(handler));
}
