// Loading and unloading the driver: its device, the link user mode opens, and the open and
// close requests.
#include "driver/KvoDriver.h"

namespace {
const WCHAR DeviceName[] = KVO_WIDE(KVO_DEVICE_NAME);
const WCHAR LinkName[] = KVO_WIDE(KVO_LINK_NAME);
}  // namespace

extern "C" NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT DriverObject, PUNICODE_STRING RegistryPath)
{
    (void)RegistryPath;
    UNICODE_STRING deviceName;
    RtlInitUnicodeString(&deviceName, DeviceName);
    PDEVICE_OBJECT device = NULL;
    // Exclusive: the I/O manager lets one handle to the device be open at a time.
    NTSTATUS status =
        IoCreateDevice(DriverObject, 0, &deviceName, KVO_DEVICE_TYPE, 0, TRUE, &device);
    if (!NT_SUCCESS(status)) return status;

    DriverObject->MajorFunction[IRP_MJ_CREATE] = DispatchCreate;
    DriverObject->MajorFunction[IRP_MJ_CLOSE] = DispatchClose;
    DriverObject->MajorFunction[IRP_MJ_DEVICE_CONTROL] = DispatchDeviceControl;
    DriverObject->DriverUnload = DriverUnload;

    UNICODE_STRING linkName;
    RtlInitUnicodeString(&linkName, LinkName);
    status = IoCreateSymbolicLink(&linkName, &deviceName);
    if (!NT_SUCCESS(status)) IoDeleteDevice(DriverObject->DeviceObject);
    return status;
}

VOID NTAPI DriverUnload(PDRIVER_OBJECT DriverObject)
{
    UNICODE_STRING linkName;
    RtlInitUnicodeString(&linkName, LinkName);
    IoDeleteSymbolicLink(&linkName);
    IoDeleteDevice(DriverObject->DeviceObject);
}

static NTSTATUS Complete(PIRP Irp, NTSTATUS Status)
{
    Irp->IoStatus.Status = Status;
    Irp->IoStatus.Information = 0;
    IoCompleteRequest(Irp, IO_NO_INCREMENT);
    return Status;
}

NTSTATUS NTAPI DispatchCreate(PDEVICE_OBJECT DeviceObject, PIRP Irp)
{
    (void)DeviceObject;
    // The device reads kernel memory for its caller: only a caller that may debug every process
    // (the debug privilege, which the viewer enables at start) may open it. The check is made in
    // the caller's own mode, so a user-mode caller is judged by its token.
    if (!SeSinglePrivilegeCheck(RtlConvertLongToLuid(SE_DEBUG_PRIVILEGE), Irp->RequestorMode))
        return Complete(Irp, STATUS_ACCESS_DENIED);
    return Complete(Irp, STATUS_SUCCESS);
}

NTSTATUS NTAPI DispatchClose(PDEVICE_OBJECT DeviceObject, PIRP Irp)
{
    (void)DeviceObject;
    return Complete(Irp, STATUS_SUCCESS);
}
