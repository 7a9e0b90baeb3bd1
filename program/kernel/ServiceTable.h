// The system service table: the routine address and argument bytes of every system service,
// as the helper copies them from the kernel, with the service's name from the running
// system's list and the driver whose image holds the routine.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Win32.h"
#include "program/kernel/KernelAccess.h"
#include "program/kernel/SystemTables.h"
#include "program/sysinfo/InfoRecords.h"
#include "shared/KvoProtocol.h"
#include "program/sysinfo/LocalPSAPI.h"

struct TNTCallDescriptor {
    int Number = 0;         // the service number, its index in the table
    DWORD_PTR Handler = 0;  // address of the service routine
    int ArgumentBytes = 0;  // bytes of arguments it takes from the caller's stack (0 to 255)
    AnsiString DriverName;  // the owner of Handler, or empty
};

// The entries of an IOCTL_READ_SERVICE_TABLE reply for count services: count routine
// addresses of addressBytes each (4 or 8), then count argument bytes. The reply must hold
// count * (addressBytes + 1) bytes.
void DecodeServiceTable(const void* reply, DWORD count, size_t addressBytes,
                        const std::vector<TDriverInfo>& drivers,
                        std::vector<TNTCallDescriptor>& entries);

// The largest service table a reply can carry: one framed reply's output at most.
constexpr uint64_t MaximumServiceTableBytes = KVO_FRAME_MAX_OUTPUT;

// Fills entries from the helper when it is empty and the device is open; the driver list is
// made first, for the owner names. A failed request, a count whose tables exceed the largest
// reply, or a reply of another size than the count announced leaves entries empty. The error:
// ERROR_SUCCESS when entries hold the table, ERROR_INVALID_HANDLE without a device,
// ERROR_INVALID_DATA for a reply of the wrong size, else the helper's.
DWORD ReadServiceTable(HANDLE driverHandle, TLocalPSAPI& provider,
                       std::vector<TDriverInfo>& drivers, std::vector<TNTCallDescriptor>& entries,
                       TKernelAccess& kernel = LocalKernelAccess());

// The service's name in the running system's list (or the given one), or "<Unknown>".
AnsiString ServiceName(const TNTCallDescriptor& entry);
AnsiString ServiceName(const TNTCallDescriptor& entry, TSystemTables tables);

// "0x" and the routine address in upper-case hexadecimal digits, eight of them on 32-bit
// systems and sixteen on 64-bit ones.
AnsiString ServiceHandlerText(DWORD_PTR handler);
