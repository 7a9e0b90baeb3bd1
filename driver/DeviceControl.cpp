// The device-control requests: the dispatch routine and the two kernel tables it copies.
#include "driver/KvoDriver.h"

NTSTATUS NTAPI DispatchDeviceControl(PDEVICE_OBJECT DeviceObject, PIRP Irp)
{
    (void)DeviceObject;
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(Irp);
    ULONG outputLength = stack->Parameters.DeviceIoControl.OutputBufferLength;
    ULONG inputLength = stack->Parameters.DeviceIoControl.InputBufferLength;
    ULONG code = stack->Parameters.DeviceIoControl.IoControlCode;
    PVOID buffer = Irp->AssociatedIrp.SystemBuffer;

    // Set before the code is looked at, so that every failure reports 0 bytes.
    Irp->IoStatus.Information = 0;
    ULONG_PTR information = 0;
    NTSTATUS status;
    switch (code) {
        case IOCTL_READ_IDT:
            status = KvoReadIdt(buffer, outputLength, &information);
            break;
        case IOCTL_GET_SERVICE_COUNT:
            status = KvoGetServiceCount(buffer, outputLength, &information);
            break;
        case IOCTL_READ_SERVICE_TABLE:
            status = KvoReadServiceTable(buffer, outputLength, &information);
            break;
        case IOCTL_QUERY_OBJECT_NAME:
            status = KvoQueryObjectName(buffer, inputLength, outputLength, &information);
            break;
        default:
            status = STATUS_INVALID_DEVICE_REQUEST;
            break;
    }
    if (NT_SUCCESS(status)) Irp->IoStatus.Information = information;
    Irp->IoStatus.Status = status;
    IoCompleteRequest(Irp, IO_NO_INCREMENT);
    return status;
}

namespace {

struct IdtCopy {
    PVOID Buffer;
    const void* Table;
    ULONG Bytes;
};

VOID NTAPI CopyIdtGuarded(PVOID Context)
{
    IdtCopy& copy = *(IdtCopy*)Context;
    RtlCopyMemory(copy.Buffer, copy.Table, copy.Bytes);
}

}  // namespace

NTSTATUS KvoReadIdt(PVOID Buffer, ULONG OutputLength, ULONG_PTR* Information)
{
    // No processor affinity: the table is that of the processor running the request.
    KVO_IDT_REGISTER idtr;
    KvoStoreIdtRegister(&idtr);
    ULONG bytes = (ULONG)idtr.Limit + 1;
    if (OutputLength < bytes) return STATUS_BUFFER_TOO_SMALL;
    // NT keeps the table mapped, but a host that runs the driver in a process of its own (Wine's)
    // does not: a fault there ends the request, not the driver.
    IdtCopy copy = {Buffer, (const void*)idtr.Base, bytes};
    if (!KvoCallGuarded(CopyIdtGuarded, &copy)) return STATUS_ACCESS_DENIED;
    *Information = bytes;
    return STATUS_SUCCESS;
}

ULONG KvoServiceCount()
{
    // Word 2 minus word 1 is the number of services while word 1 (the counter table) is absent,
    // as it is on free builds. With a counter table the difference is no count at all: then the
    // tables hold word 2 entries, and no more than those are reported or copied.
    ULONG count = (ULONG)(KeServiceDescriptorTable[2] - KeServiceDescriptorTable[1]);
    if (KeServiceDescriptorTable[1] != 0) count = (ULONG)KeServiceDescriptorTable[2];
    return count;
}

NTSTATUS KvoGetServiceCount(PVOID Buffer, ULONG OutputLength, ULONG_PTR* Information)
{
    if (OutputLength < KVO_SERVICE_COUNT_BYTES) return STATUS_BUFFER_TOO_SMALL;
    ULONG count = KvoServiceCount();
    RtlCopyMemory(Buffer, &count, sizeof count);
    *Information = KVO_SERVICE_COUNT_BYTES;
    return STATUS_SUCCESS;
}

NTSTATUS KvoReadServiceTable(PVOID Buffer, ULONG OutputLength, ULONG_PTR* Information)
{
    ULONG count = KvoServiceCount();
    // Computed in 64 bits: a huge count must not wrap into a small byte count.
    uint64_t bytes = KvoServiceTableBytes(count);
    if (OutputLength < bytes) return STATUS_BUFFER_TOO_SMALL;
    if (count != 0) {
        PUCHAR out = (PUCHAR)Buffer;
        ULONG_PTR addressBytes = (ULONG_PTR)count * sizeof(KVO_ADDRESS);
        RtlCopyMemory(out, (const void*)KeServiceDescriptorTable[0], addressBytes);
        RtlCopyMemory(out + addressBytes, (const void*)KeServiceDescriptorTable[3], count);
    }
    *Information = (ULONG_PTR)bytes;
    return STATUS_SUCCESS;
}
