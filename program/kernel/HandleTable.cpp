#include "program/kernel/HandleTable.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "program/kernel/ObjectTypeNames.h"
#include "program/kernel/WideText.h"
#include "program/sysinfo/AutoHandleClose.h"
#include "platform/ProcessHelpers.h"
#include "program/sysinfo/SafePtr.h"
#include "shared/KvoProtocol.h"

namespace {

// Grows on every attempt; a table that keeps outgrowing it is given up after these.
constexpr int MaximumQueryAttempts = 16;

// The handle table in a buffer of pointer-sized words (aligned for its entries).
struct THandleSnapshot {
    JTVSafePtr<ULONG_PTR> Buffer;
    ULONG Bytes = 0;

    const SYSTEM_HANDLE_INFORMATION* Table() const
    {
        return reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(Buffer.Get());
    }
    // The entries the table claims, but never more than the buffer holds.
    size_t Count() const
    {
        const size_t room = (Bytes - offsetof(SYSTEM_HANDLE_INFORMATION, Handles)) /
                            sizeof(SYSTEM_HANDLE_TABLE_ENTRY_INFO);
        return std::min<size_t>(Table()->NumberOfHandles, room);
    }
};

bool QueryHandleTable(TKernelAccess& kernel, DWORD pid, THandleSnapshot& snapshot)
{
    ULONG bytes = InitialHandleBufferBytes;
    for (int attempt = 0; attempt < MaximumQueryAttempts; ++attempt) {
        const size_t words = (bytes + sizeof(ULONG_PTR) - 1) / sizeof(ULONG_PTR);
        snapshot.Buffer.Reset(new ULONG_PTR[words]);
        snapshot.Bytes = static_cast<ULONG>(words * sizeof(ULONG_PTR));
        // The whole machine's table on NT, the process's own on Linux: either way every
        // entry's owner is checked.
        ULONG needed = 0;
        const NTSTATUS status =
            kernel.QueryProcessHandles(pid, snapshot.Buffer.Get(), snapshot.Bytes, &needed);
        if (NT_SUCCESS(status)) return true;
        if (status != STATUS_INFO_LENGTH_MISMATCH) return false;
        // The table may grow between two calls: take what was asked for and an eighth more,
        // and never less than twice the last size.
        const ULONGLONG wanted =
            std::max<ULONGLONG>(ULONGLONG(needed) + needed / 8, ULONGLONG(snapshot.Bytes) * 2);
        if (wanted > MaximumHandleBufferBytes) return false;
        bytes = static_cast<ULONG>(wanted);
    }
    return false;
}

// Names asked for in one batch at most, so that their buffers stay small.
constexpr size_t NameBatch = 256;

// The helper's names for the objects of entries [first, first + count), in one batch of
// requests; named[i] is false where the helper refused.
void QueryObjectNames(TKernelAccess& kernel, HANDLE driverHandle,
                      const SYSTEM_HANDLE_TABLE_ENTRY_INFO* entries, size_t count,
                      std::vector<AnsiString>& names, std::vector<bool>& named)
{
    constexpr size_t units = KVO_NAME_CLIENT_BUFFER / sizeof(WCHAR);
    std::vector<KVO_OBJECT_NAME_REQUEST> requests(count);
    // Only the bytes each reply returns are read, so the room is left as it comes: clearing
    // a batch's few megabytes would cost more than naming it.
    const std::unique_ptr<WCHAR[]> texts(new WCHAR[count * units]);
    std::vector<TDeviceCall> calls(count);
    for (size_t i = 0; i < count; ++i) {
        requests[i].Object = static_cast<KVO_ADDRESS>(entries[i].Object);
        calls[i].Input = &requests[i];
        calls[i].InputBytes = sizeof(KVO_OBJECT_NAME_REQUEST);
        calls[i].Output = &texts[i * units];
        calls[i].OutputBytes = KVO_NAME_CLIENT_BUFFER;
    }
    kernel.DeviceRequests(driverHandle, IOCTL_QUERY_OBJECT_NAME, calls);
    names.assign(count, AnsiString());
    named.assign(count, false);
    for (size_t i = 0; i < count; ++i) {
        if (!calls[i].Succeeded) continue;
        const size_t got = std::min<size_t>(calls[i].BytesReturned, KVO_NAME_CLIENT_BUFFER);
        names[i] = WideToAnsi(&texts[i * units], got / sizeof(WCHAR));
        named[i] = true;
    }
}

// Whether the record's pid now names another process: one that started at another time than
// the record says. A record without a creation time, or a process that cannot be asked, is
// taken as the recorded one.
bool PidNowNamesAnotherProcess(const TProcessInfo& process)
{
    if (process.CreationTime == 0) return false;
    TAutoHandleClose handle(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, process.Pid));
    LONGLONG creationTime = 0;
    return handle.Handle() != nullptr && GetProcessCreationTime(handle.Handle(), creationTime) &&
           creationTime != process.CreationTime;
}

}  // namespace

bool ReadProcessHandles(HANDLE driverHandle, TProcessInfo& process, TKernelAccess& kernel)
{
    if (!process.Handles.empty()) return true;
    // The snapshot may be old: the descriptors of a newer process with the same pid are not
    // this record's.
    if (PidNowNamesAnotherProcess(process)) return true;
    THandleSnapshot snapshot;
    if (!QueryHandleTable(kernel, process.Pid, snapshot)) return false;
    std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> owned;
    const size_t count = snapshot.Count();
    for (size_t i = 0; i < count; ++i)
        if (HandleBelongsTo(snapshot.Table()->Handles[i], process.Pid))
            owned.push_back(snapshot.Table()->Handles[i]);
    std::vector<AnsiString> names;
    std::vector<bool> named;
    for (size_t first = 0; first < owned.size(); first += NameBatch) {
        const size_t batch = std::min(NameBatch, owned.size() - first);
        QueryObjectNames(kernel, driverHandle, &owned[first], batch, names, named);
        for (size_t i = 0; i < batch; ++i) {
            if (!named[i]) continue;
            const SYSTEM_HANDLE_TABLE_ENTRY_INFO& entry = owned[first + i];
            TPHandle handle;
            handle.ObjectName = std::move(names[i]);
            handle.ObjectType = entry.ObjectTypeNumber;
            handle.HandleFlags = entry.Flags;
            handle.GrantedAccess = entry.GrantedAccess;
            handle.HandleValue = entry.Handle;
            handle.ObjectAddress = entry.Object;
            process.Handles.push_back(std::move(handle));
        }
    }
    if (PidNowNamesAnotherProcess(process))  // reused while its table was read
        process.Handles.clear();
    return true;
}

AnsiString ObjectTypeName(const TPHandle& handle, TSystemTables tables)
{
    return ObjectTypeNameIn(tables, handle.ObjectType);
}

AnsiString ObjectTypeName(const TPHandle& handle)
{
    return ObjectTypeName(handle, RunningNameTables());
}
