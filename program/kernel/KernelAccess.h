// The two calls through which the kernel tables reach the system: one request to the helper's
// device, and the query of one process's handles. The local form calls the platform;
// tests answer them from recorded replies.
#pragma once

#include <vector>

#include "platform/Win32.h"

// One request of a batch: its buffers, and once asked, whether it succeeded and its bytes.
struct TDeviceCall {
    void* Input = nullptr;
    DWORD InputBytes = 0;
    void* Output = nullptr;
    DWORD OutputBytes = 0;
    bool Succeeded = false;
    DWORD BytesReturned = 0;
};

class TKernelAccess {
public:
    virtual ~TKernelAccess() = default;

    // Many requests of one code, each answered as DeviceRequest would answer it. This one asks
    // them one after another.
    virtual void DeviceRequests(HANDLE device, DWORD code, std::vector<TDeviceCall>& calls);

    // DeviceIoControl on the helper's device, synchronous: true with the bytes returned.
    virtual bool DeviceRequest(HANDLE device, DWORD code, void* input, DWORD inputBytes,
                               void* output, DWORD outputBytes, DWORD& bytesReturned) = 0;
    // QueryProcessHandles (platform/ProcessHelpers.h): the table may hold other processes'
    // entries too.
    virtual NTSTATUS QueryProcessHandles(DWORD pid, void* buffer, ULONG length,
                                         ULONG* returnLength) = 0;
};

class TLocalKernelAccess : public TKernelAccess {
public:
    // Every request is sent before the first reply is awaited (overlapped), so a device that
    // answers in order serves a whole batch without a round trip per request.
    void DeviceRequests(HANDLE device, DWORD code, std::vector<TDeviceCall>& calls) override;
    bool DeviceRequest(HANDLE device, DWORD code, void* input, DWORD inputBytes, void* output,
                       DWORD outputBytes, DWORD& bytesReturned) override;
    NTSTATUS QueryProcessHandles(DWORD pid, void* buffer, ULONG length,
                                 ULONG* returnLength) override;
};

// The local machine's, shared by every caller that names none.
TKernelAccess& LocalKernelAccess();
