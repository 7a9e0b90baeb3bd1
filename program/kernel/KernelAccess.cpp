/*
 * Carries requests to the helper's device and handle queries to the platform, behind an interface
 * that callers receive by reference. A batch goes either through the plain loop of the base class
 * or through the overlapped form, which starts the requests in one pass and collects the pending
 * ones in a second. Results are written back into the caller's TDeviceCall records.
 */
#include "program/kernel/KernelAccess.h"

#include "platform/ProcessHelpers.h"

bool TLocalKernelAccess::DeviceRequest(HANDLE device, DWORD code, void* input, DWORD inputBytes,
                                       void* output, DWORD outputBytes, DWORD& bytesReturned)
{
    bytesReturned = 0;
    return DeviceIoControl(device, code, input, inputBytes, output, outputBytes, &bytesReturned,
                           nullptr) != FALSE;
}

// Goes through the virtual DeviceRequest, so a subclass that supplies just the single request can
// answer batches too.
void TKernelAccess::DeviceRequests(HANDLE device, DWORD code, std::vector<TDeviceCall>& calls)
{
    for (TDeviceCall& call : calls)
        call.Succeeded = DeviceRequest(device, code, call.Input, call.InputBytes, call.Output,
                                       call.OutputBytes, call.BytesReturned);
}

void TLocalKernelAccess::DeviceRequests(HANDLE device, DWORD code, std::vector<TDeviceCall>& calls)
{
    // Sized once and not resized afterwards: the system keeps the address of each OVERLAPPED while
    // its request is pending.
    std::vector<OVERLAPPED> overlapped(calls.size());
    std::vector<bool> pending(calls.size(), false);
    for (size_t i = 0; i < calls.size(); ++i) {
        TDeviceCall& call = calls[i];
        overlapped[i] = OVERLAPPED{};
        call.BytesReturned = 0;
        // A device opened for synchronous use answers at once, as without the OVERLAPPED.
        call.Succeeded =
            DeviceIoControl(device, code, call.Input, call.InputBytes, call.Output,
                            call.OutputBytes, &call.BytesReturned, &overlapped[i]) != FALSE;
        // The last error is read straight after the call that set it; any code but
        // ERROR_IO_PENDING is a final failure.
        pending[i] = !call.Succeeded && GetLastError() == ERROR_IO_PENDING;
    }
    for (size_t i = 0; i < calls.size(); ++i) {
        if (!pending[i]) continue;
        TDeviceCall& call = calls[i];
        call.Succeeded =
            GetOverlappedResult(device, &overlapped[i], &call.BytesReturned, TRUE) != FALSE;
        if (!call.Succeeded) call.BytesReturned = 0;
    }
}

NTSTATUS TLocalKernelAccess::QueryProcessHandles(DWORD pid, void* buffer, ULONG length,
                                                 ULONG* returnLength)
{
    // Without the leading :: this would call the method itself without end.
    return ::QueryProcessHandles(pid, buffer, length, returnLength);
}

TKernelAccess& LocalKernelAccess()
{
    static TLocalKernelAccess local;
    return local;
}
