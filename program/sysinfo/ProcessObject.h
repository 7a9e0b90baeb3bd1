// The process a record was read from: opened once when the record is made, with the rights
// the record's reads need, and kept with the record (its copies share it) for its properties
// and its modules, so that every read reaches the process that was opened and the snapshot
// pays one open per process. The last copy closes it.
#pragma once

#include <memory>

#include "platform/Win32.h"

// The rights a record asks for: to query the process and read its memory (the module
// functions need both), or where that is refused, to query it alone.
constexpr DWORD ProcessReadRights = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
constexpr DWORD ProcessQueryRights = PROCESS_QUERY_INFORMATION;

class TProcessObject {
public:
    // handle: as OpenProcess returned it with the rights access; null for a provider that
    // answers without the system (its reads go by the pid).
    TProcessObject(DWORD pid, HANDLE handle, DWORD access)
        : FPid(pid), FHandle(handle), FAccess(access)
    {
    }
    ~TProcessObject()
    {
        if (FHandle != nullptr) CloseHandle(FHandle);
    }
    TProcessObject(const TProcessObject&) = delete;
    TProcessObject& operator=(const TProcessObject&) = delete;

    DWORD Pid() const { return FPid; }
    HANDLE Handle() const { return FHandle; }
    // Whether the open granted all of rights.
    bool Grants(DWORD rights) const { return (FAccess & rights) == rights; }
    // Whether its image and memory may be read (its modules enumerated).
    bool Readable() const { return Grants(ProcessReadRights); }

private:
    DWORD FPid;
    HANDLE FHandle;
    DWORD FAccess;
};

using TProcessObjectRef = std::shared_ptr<TProcessObject>;
