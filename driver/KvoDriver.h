// The helper driver Kvo: its entry and dispatch routines, its request handlers, and the kernel
// layouts it relies on.
#pragma once

#include "driver/KvoKernel.h"
#include "shared/KvoProtocol.h"

static_assert(sizeof(ULONG_PTR) == sizeof(KVO_ADDRESS), "the protocol's addresses are pointers");
// The driver answers with the kernel's own status names; they are the protocol's statuses.
static_assert(STATUS_SUCCESS == KVO_STATUS_SUCCESS, "success");
static_assert(STATUS_INVALID_PARAMETER == KVO_STATUS_INVALID_PARAMETER, "invalid parameter");
static_assert(STATUS_INVALID_DEVICE_REQUEST == KVO_STATUS_INVALID_DEVICE_REQUEST, "unknown code");
static_assert(STATUS_ACCESS_DENIED == KVO_STATUS_ACCESS_DENIED, "access denied");
static_assert(STATUS_BUFFER_TOO_SMALL == KVO_STATUS_BUFFER_TOO_SMALL, "buffer too small");

// Kernel layouts (x86 NT 4.0 and Windows 2000; pointer-wide on 64-bit). The object header is
// the six words in front of the body, and puts the handle count five words in front of it: 20
// bytes on x86.
constexpr ULONG_PTR KVO_OBJECT_HEADER_BYTES = 6 * sizeof(ULONG_PTR);
constexpr ULONG_PTR KVO_HANDLE_COUNT_OFFSET = 5 * sizeof(ULONG_PTR);
constexpr CSHORT KVO_FILE_OBJECT_TYPE = 5;
constexpr CSHORT KVO_FILE_OBJECT_SIZE = sizeof(void*) == 8 ? 0xD8 : 0x70;  // 112 on x86

// What IsPlausibleObject accepts.
constexpr ULONG KVO_MAX_POINTER_COUNT = 500;
constexpr ULONG KVO_MAX_HANDLE_COUNT = 200;

// The name of an object is built in this buffer on the stack: a counted-string header and
// 2,048 bytes of characters. The object manager is told a smaller length (header included), and
// no name the driver returns is longer than the name budget.
struct KVO_NAME_BUFFER {
    OBJECT_NAME_INFORMATION Header;
    WCHAR Space[1024];
};
constexpr ULONG KVO_NAME_QUERY_LENGTH = 1024;
constexpr ULONG KVO_NAME_BUDGET_UNITS = KVO_NAME_BUDGET / sizeof(WCHAR);
static_assert(sizeof(WCHAR) == 2, "names are UTF-16");
static_assert(sizeof(KVO_NAME_BUFFER) == sizeof(OBJECT_NAME_INFORMATION) + 2048,
              "the characters follow the header directly");

// The kernel calls these with its own convention (stdcall on x86): DriverEntry is the image's
// entry point, _DriverEntry@8.
extern "C" NTSTATUS NTAPI DriverEntry(PDRIVER_OBJECT DriverObject, PUNICODE_STRING RegistryPath);
VOID NTAPI DriverUnload(PDRIVER_OBJECT DriverObject);
NTSTATUS NTAPI DispatchCreate(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS NTAPI DispatchClose(PDEVICE_OBJECT DeviceObject, PIRP Irp);
NTSTATUS NTAPI DispatchDeviceControl(PDEVICE_OBJECT DeviceObject, PIRP Irp);

// The request handlers: each returns the request's status and, on success, sets *Information
// to the bytes it stored in Buffer (the system buffer).
NTSTATUS KvoReadIdt(PVOID Buffer, ULONG OutputLength, ULONG_PTR* Information);
NTSTATUS KvoGetServiceCount(PVOID Buffer, ULONG OutputLength, ULONG_PTR* Information);
NTSTATUS KvoReadServiceTable(PVOID Buffer, ULONG OutputLength, ULONG_PTR* Information);
NTSTATUS KvoQueryObjectName(PVOID Buffer, ULONG InputLength, ULONG OutputLength,
                            ULONG_PTR* Information);

// The number of services the descriptor table's tables hold.
ULONG KvoServiceCount();

// Whether an address from the handle table is safe enough to take a reference on. Reads the
// object's header: call it under KvoCallGuarded.
BOOLEAN IsPlausibleObject(PVOID Object);

// The name of a file object: its device's name, a separator and its own file name, within the
// name budget. Name must be zeroed; on success *NameBytes is the length of Name->Space's text.
NTSTATUS KvoFileObjectName(PFILE_OBJECT FileObject, KVO_NAME_BUFFER* Name, ULONG* NameBytes);
