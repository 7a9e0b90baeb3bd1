/*
 * Carries out the kernel requests by forwarding them to the platform calls, and provides one
 * shared instance for callers that supply no access object.
 */
#include "program/kernel/KernelAccess.h"

bool TLocalKernelAccess::DeviceRequest(HANDLE device, DWORD code, void* input, DWORD inputBytes,
                                       void* output, DWORD outputBytes, DWORD& bytesReturned)
{
    // Cleared first, so a call that fails without writing a length leaves zero.
    bytesReturned = 0;
    return DeviceIoControl(device, code, input, inputBytes, output, outputBytes, &bytesReturned,
                           nullptr) != FALSE;
}

NTSTATUS TLocalKernelAccess::QuerySystemInformation(ULONG informationClass, void* buffer,
                                                    ULONG length, ULONG* returnLength)
{
    return NtQuerySystemInformation(informationClass, buffer, length, returnLength);
}

TKernelAccess& LocalKernelAccess()
{
    // Constructed on the first call and kept until the program ends, so the returned reference
    // stays valid.
    static TLocalKernelAccess local;
    return local;
}
