// The x86-64 Linux system calls by number: the names the service page shows and the helper
// looks up. The table is the kernel's own numbering; numbers it leaves unused have no entry.
#pragma once

#include <cstddef>
#include <cstdint>

struct TLinuxService {
    uint32_t Number;
    const char* Name;       // the call's name, as user space knows it ("stat", "umount2")
    const char* Entry;      // the kernel's entry routine without "__x64_sys_" ("newstat",
                            // "umount"); null when the kernel gives the number no routine
    uint8_t ArgumentCount;  // arguments the call takes (0 to 6)
};

// The argument bytes of a service as the service table reply gives them: one 8-byte word per
// argument, 0 for a number the kernel leaves unused.
inline uint8_t LinuxServiceArgumentBytes(const TLinuxService* service)
{
    return service ? static_cast<uint8_t>(8 * service->ArgumentCount) : 0;
}

// The service with this number, or null for a number the kernel leaves unused or past the end.
const TLinuxService* LinuxServiceByNumber(uint32_t number);

// One past the highest number in the table: the length of the kernel's call table.
uint32_t LinuxServiceCount();

// Every service of the table, in number order.
const TLinuxService* LinuxServicesBegin();
const TLinuxService* LinuxServicesEnd();

// The entry routine's symbol ("__x64_sys_" + Entry), or the kernel's routine for calls it does
// not implement when Entry is null.
const char* const kLinuxNotImplementedRoutine = "__x64_sys_ni_syscall";
const char* const kLinuxEntryPrefix = "__x64_sys_";
