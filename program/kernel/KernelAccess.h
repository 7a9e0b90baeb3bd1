// The two calls through which the kernel tables reach the system: one request to the helper's
// device, and the native query of the handle table. The local form calls the platform;
// tests answer them from recorded replies.
#pragma once

#include "platform/Win32.h"

class TKernelAccess {
public:
    virtual ~TKernelAccess() = default;

    // DeviceIoControl on the helper's device, synchronous: true with the bytes returned.
    virtual bool DeviceRequest(HANDLE device, DWORD code, void* input, DWORD inputBytes,
                               void* output, DWORD outputBytes, DWORD& bytesReturned) = 0;
    // NtQuerySystemInformation.
    virtual NTSTATUS QuerySystemInformation(ULONG informationClass, void* buffer, ULONG length,
                                            ULONG* returnLength) = 0;
};

class TLocalKernelAccess : public TKernelAccess {
public:
    bool DeviceRequest(HANDLE device, DWORD code, void* input, DWORD inputBytes, void* output,
                       DWORD outputBytes, DWORD& bytesReturned) override;
    NTSTATUS QuerySystemInformation(ULONG informationClass, void* buffer, ULONG length,
                                    ULONG* returnLength) override;
};

// The local machine's, shared by every caller that names none.
TKernelAccess& LocalKernelAccess();
