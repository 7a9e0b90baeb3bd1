// A user-space stand-in for the NT kernel routines that the helper driver calls.
//
// The driver is written against the NT kernel; this header gives it the types, constants and
// routines it uses, implemented over plain memory so that its tests can run it: an object
// manager over an arena of objects with headers, device and link objects, an I/O manager that
// builds buffered IRPs, the service descriptor table, the IDT register, and structured exception
// handling as a guarded call that a fault (a wild pointer, an address the object manager does
// not know) ends early.
//
// Layouts are pointer-wide where the kernel's are: an object header is six pointer-wide words
// in front of the body (the handle count is the second word), a file object is 0x70 bytes on a
// 32-bit build and 0xD8 bytes on a 64-bit one.
//
// The ntk namespace at the end is for tests: it builds objects and sends requests the way the
// kernel's own callers would.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Types
// The kernel's calling conventions. They only differ on 32-bit x86, where a routine of the wrong
// convention does not convert to the dispatch types below, so a driver that gets one wrong does
// not build.
#if defined(__i386__)
#define NTAPI __attribute__((stdcall))
#define FASTCALL __attribute__((fastcall))
#else
#define NTAPI
#define FASTCALL
#endif
typedef void VOID;
typedef void* PVOID;
typedef unsigned char UCHAR;
typedef UCHAR* PUCHAR;
typedef char CCHAR;
typedef int16_t CSHORT;
typedef uint16_t USHORT;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef ULONG* PULONG;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR* PULONG_PTR;
typedef UCHAR BOOLEAN;
typedef LONG NTSTATUS;
typedef ULONG ACCESS_MASK;
typedef ULONG DEVICE_TYPE;
typedef CCHAR KPROCESSOR_MODE;
typedef char16_t WCHAR;
typedef WCHAR* PWSTR;
typedef const WCHAR* PCWSTR;
typedef WCHAR* PWCHAR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define NT_SUCCESS(status) ((NTSTATUS)(status) >= 0)

constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_INFO_LENGTH_MISMATCH = (NTSTATUS)0xC0000004u;
constexpr NTSTATUS STATUS_ACCESS_VIOLATION = (NTSTATUS)0xC0000005u;
constexpr NTSTATUS STATUS_INVALID_PARAMETER = (NTSTATUS)0xC000000Du;
constexpr NTSTATUS STATUS_INVALID_DEVICE_REQUEST = (NTSTATUS)0xC0000010u;
constexpr NTSTATUS STATUS_ACCESS_DENIED = (NTSTATUS)0xC0000022u;
constexpr NTSTATUS STATUS_BUFFER_TOO_SMALL = (NTSTATUS)0xC0000023u;
constexpr NTSTATUS STATUS_OBJECT_TYPE_MISMATCH = (NTSTATUS)0xC0000024u;
constexpr NTSTATUS STATUS_OBJECT_NAME_NOT_FOUND = (NTSTATUS)0xC0000034u;
constexpr NTSTATUS STATUS_OBJECT_NAME_COLLISION = (NTSTATUS)0xC0000035u;

struct UNICODE_STRING {
    USHORT Length;         // bytes, without a terminator
    USHORT MaximumLength;  // bytes
    PWSTR Buffer;
};
typedef UNICODE_STRING* PUNICODE_STRING;

struct OBJECT_NAME_INFORMATION {
    UNICODE_STRING Name;
};
typedef OBJECT_NAME_INFORMATION* POBJECT_NAME_INFORMATION;

// A locally unique identifier; privileges are named by one.
struct LUID {
    ULONG LowPart;
    LONG HighPart;
};
inline LUID RtlConvertLongToLuid(LONG Long)
{
    LUID luid = {(ULONG)Long, Long < 0 ? -1 : 0};
    return luid;
}
constexpr LONG SE_DEBUG_PRIVILEGE = 20;

struct OBJECT_TYPE;
typedef OBJECT_TYPE* POBJECT_TYPE;

constexpr KPROCESSOR_MODE KernelMode = 0;
constexpr KPROCESSOR_MODE UserMode = 1;

// Object kinds of the I/O manager (the first 16-bit field of its objects).
constexpr CSHORT IO_TYPE_DEVICE = 3;
constexpr CSHORT IO_TYPE_DRIVER = 4;
constexpr CSHORT IO_TYPE_FILE = 5;
constexpr CSHORT IO_TYPE_IRP = 6;

constexpr ULONG DO_EXCLUSIVE = 0x00000008;
constexpr ULONG DO_BUFFERED_IO = 0x00000004;

constexpr UCHAR IRP_MJ_CREATE = 0x00;
constexpr UCHAR IRP_MJ_CLOSE = 0x02;
constexpr UCHAR IRP_MJ_READ = 0x03;
constexpr UCHAR IRP_MJ_WRITE = 0x04;
constexpr UCHAR IRP_MJ_DEVICE_CONTROL = 0x0e;
constexpr UCHAR IRP_MJ_MAXIMUM_FUNCTION = 0x1b;

constexpr CCHAR IO_NO_INCREMENT = 0;

struct DEVICE_OBJECT;
struct DRIVER_OBJECT;
struct FILE_OBJECT;
struct IRP;
typedef DEVICE_OBJECT* PDEVICE_OBJECT;
typedef DRIVER_OBJECT* PDRIVER_OBJECT;
typedef FILE_OBJECT* PFILE_OBJECT;
typedef IRP* PIRP;

typedef NTSTATUS(NTAPI* PDRIVER_DISPATCH)(PDEVICE_OBJECT DeviceObject, PIRP Irp);
typedef VOID(NTAPI* PDRIVER_UNLOAD)(PDRIVER_OBJECT DriverObject);
typedef NTSTATUS(NTAPI* PDRIVER_INITIALIZE)(PDRIVER_OBJECT DriverObject,
                                            PUNICODE_STRING RegistryPath);

struct IO_STATUS_BLOCK {
    union {
        NTSTATUS Status;
        PVOID Pointer;
    };
    ULONG_PTR Information;
};

struct IO_STACK_LOCATION {
    UCHAR MajorFunction;
    UCHAR MinorFunction;
    UCHAR Flags;
    UCHAR Control;
    union {
        struct {
            ULONG OutputBufferLength;
            ULONG InputBufferLength;
            ULONG IoControlCode;
            PVOID Type3InputBuffer;
        } DeviceIoControl;
    } Parameters;
    PDEVICE_OBJECT DeviceObject;
    PFILE_OBJECT FileObject;
};
typedef IO_STACK_LOCATION* PIO_STACK_LOCATION;

struct IRP {
    CSHORT Type;
    USHORT Size;
    union {
        PIRP MasterIrp;
        PVOID SystemBuffer;  // buffered I/O: input in, output out, max(input, output) bytes
    } AssociatedIrp;
    IO_STATUS_BLOCK IoStatus;
    KPROCESSOR_MODE RequestorMode;  // the mode of the caller that made the request
    CCHAR StackCount;
    CCHAR CurrentLocation;
    BOOLEAN PendingReturned;
    struct {
        struct {
            PIO_STACK_LOCATION CurrentStackLocation;
        } Overlay;
    } Tail;
};

inline PIO_STACK_LOCATION IoGetCurrentIrpStackLocation(PIRP Irp)
{
    return Irp->Tail.Overlay.CurrentStackLocation;
}

struct DEVICE_OBJECT {
    CSHORT Type;
    USHORT Size;
    LONG ReferenceCount;
    PDRIVER_OBJECT DriverObject;
    PDEVICE_OBJECT NextDevice;
    ULONG Flags;
    ULONG Characteristics;
    PVOID DeviceExtension;
    DEVICE_TYPE DeviceType;
};

struct DRIVER_OBJECT {
    CSHORT Type;
    CSHORT Size;
    PDEVICE_OBJECT DeviceObject;  // the driver's devices, newest first
    ULONG Flags;
    PVOID DriverStart;
    ULONG DriverSize;
    PDRIVER_UNLOAD DriverUnload;
    PDRIVER_DISPATCH MajorFunction[IRP_MJ_MAXIMUM_FUNCTION + 1];
};

// The I/O manager's file object; the driver reads its kind, its device and its file name.
struct FILE_OBJECT {
    CSHORT Type;
    CSHORT Size;
    PDEVICE_OBJECT DeviceObject;
    PVOID Vpb;
    PVOID FsContext;
    PVOID FsContext2;
    PVOID SectionObjectPointer;
    PVOID PrivateCacheMap;
    NTSTATUS FinalStatus;
    FILE_OBJECT* RelatedFileObject;
    BOOLEAN LockOperation;
    BOOLEAN DeletePending;
    BOOLEAN ReadAccess;
    BOOLEAN WriteAccess;
    BOOLEAN DeleteAccess;
    BOOLEAN SharedRead;
    BOOLEAN SharedWrite;
    BOOLEAN SharedDelete;
    ULONG Flags;
    UNICODE_STRING FileName;
    int64_t CurrentByteOffset;
    unsigned char Remainder[sizeof(void*) == 8 ? 0x68 : 0x30];
};
static_assert(sizeof(FILE_OBJECT) == (sizeof(void*) == 8 ? 0xD8 : 0x70),
              "the file object's size is the one its kind check expects");

// ---------------------------------------------------------------------------------------------
// Memory
inline VOID RtlCopyMemory(PVOID Destination, const void* Source, size_t Length)
{
    std::memcpy(Destination, Source, Length);
}
inline VOID RtlZeroMemory(PVOID Destination, size_t Length)
{
    std::memset(Destination, 0, Length);
}

// ---------------------------------------------------------------------------------------------
// Routines
VOID NTAPI RtlInitUnicodeString(PUNICODE_STRING DestinationString, PCWSTR SourceString);
size_t wcslen(const WCHAR* s);
WCHAR* wcsncat(WCHAR* destination, const WCHAR* source, size_t count);

NTSTATUS NTAPI IoCreateDevice(PDRIVER_OBJECT DriverObject, ULONG DeviceExtensionSize,
                              PUNICODE_STRING DeviceName, DEVICE_TYPE DeviceType,
                              ULONG DeviceCharacteristics, BOOLEAN Exclusive,
                              PDEVICE_OBJECT* DeviceObject);
VOID NTAPI IoDeleteDevice(PDEVICE_OBJECT DeviceObject);
NTSTATUS NTAPI IoCreateSymbolicLink(PUNICODE_STRING SymbolicLinkName, PUNICODE_STRING DeviceName);
NTSTATUS NTAPI IoDeleteSymbolicLink(PUNICODE_STRING SymbolicLinkName);
VOID FASTCALL IofCompleteRequest(PIRP Irp, CCHAR PriorityBoost);
#define IoCompleteRequest(Irp, PriorityBoost) IofCompleteRequest(Irp, PriorityBoost)

NTSTATUS NTAPI ObReferenceObjectByPointer(PVOID Object, ACCESS_MASK DesiredAccess,
                                          POBJECT_TYPE ObjectType, KPROCESSOR_MODE AccessMode);
LONG_PTR FASTCALL ObfDereferenceObject(PVOID Object);
#define ObDereferenceObject(Object) ObfDereferenceObject(Object)
LONG NTAPI ObGetObjectPointerCount(PVOID Object);
NTSTATUS NTAPI ObQueryNameString(PVOID Object, POBJECT_NAME_INFORMATION ObjectNameInfo,
                                 ULONG Length, PULONG ReturnLength);

// The lowest address of system space: every address below it belongs to the calling process.
// The stand-in's system space starts at its object arena unless a test moves it.
extern PVOID MmSystemRangeStart;

// Whether the caller holds the privilege: a kernel-mode caller always does; a user-mode one
// only when the test says so (ntk::SetCallerPrivileged).
BOOLEAN NTAPI SeSinglePrivilegeCheck(LUID PrivilegeValue, KPROCESSOR_MODE PreviousMode);

// Raises an access violation in the innermost guard (never returns).
[[noreturn]] VOID ExRaiseAccessViolation();

// The kernel's service descriptor table, read as four pointer-wide words: the routine address
// table, the counter table, the number of services, the argument byte table.
extern ULONG_PTR KeServiceDescriptorTable[4];

// The IDT register as SIDT stores it: the limit, then the linear base address.
#pragma pack(push, 1)
struct NTK_IDT_REGISTER {
    USHORT Limit;
    ULONG_PTR Base;
};
#pragma pack(pop)
VOID NtkStoreIdtRegister(NTK_IDT_REGISTER* Register);

// ---------------------------------------------------------------------------------------------
// Structured exception handling: Routine(Context) runs under a guard that accepts every fault
// (a hardware fault, or ExRaiseAccessViolation). Returns TRUE when the routine returned, FALSE
// when a fault ended it; the routine's own frames are then gone without running their
// destructors, as a kernel's unwinding would leave them.
// This is the guard of the Linux build (GuardLinux.cpp). On NT the system's own structured
// exceptions carry the faults (GuardNT.cpp), and the driver's own guard frames catch them.
typedef VOID(NTAPI* NTK_GUARDED_ROUTINE)(PVOID Context);
BOOLEAN NtkCallGuarded(NTK_GUARDED_ROUTINE Routine, PVOID Context);

// ---------------------------------------------------------------------------------------------
// For tests: build the kernel state a driver meets, and send it requests.
namespace ntk {

// Forgets every object, device, link, descriptor table and IDT register setting; system space
// starts at the object arena again, and the user-mode caller holds the debug privilege.
void Reset();

// Moves the start of system space (a /3GB system puts it at 0xC0000000).
void SetSystemRangeStart(const void* start);
// Whether the user-mode caller of the requests holds the debug privilege.
void SetCallerPrivileged(bool privileged);

// A new object in the arena: a header (pointer count, handle count) and a zeroed body of
// bodySize bytes. A null name makes an unnamed object.
PVOID CreateObject(size_t bodySize, const char16_t* name = nullptr, LONG pointerCount = 1,
                   LONG handleCount = 1);
// A named device object of another driver (for file objects to point at).
PDEVICE_OBJECT CreateDeviceObject(const char16_t* name);
// A file object on device (may be null); a null fileName leaves the file-name buffer absent.
// fileNameBytes overrides the length the file name reports (default: its own length).
PFILE_OBJECT CreateFileObject(PDEVICE_OBJECT device, const char16_t* fileName,
                              int fileNameBytes = -1);

void SetCounts(PVOID object, LONG pointerCount, LONG handleCount);
LONG PointerCount(PVOID object);
// The next ObReferenceObjectByPointer / ObQueryNameString on object fails with status.
void FailReference(PVOID object, NTSTATUS status);
void FailNameQuery(PVOID object, NTSTATUS status);

// The IDT register that NtkStoreIdtRegister reports.
void SetIdtRegister(const void* base, USHORT limit);

// Devices and links of the object namespace.
PDEVICE_OBJECT FindDevice(const std::u16string& name);
bool FindLink(const std::u16string& link, std::u16string* target = nullptr);
NTSTATUS CreateLink(const std::u16string& link, const std::u16string& target);
size_t DeviceCount();

// A driver object as the I/O manager hands it to DriverEntry: no devices, every major function
// answered by the I/O manager's default (invalid device request).
DRIVER_OBJECT* CreateDriverObject();

// What a request came back with.
struct Completion {
    NTSTATUS Returned = 0;  // what the dispatch routine returned
    NTSTATUS Status = 0;    // the I/O status block's status
    ULONG_PTR Information = 0;
    int Completions = 0;                // how often the request was completed
    CCHAR Boost = 0;                    // the priority boost of the completion
    std::vector<unsigned char> Output;  // the first Information bytes of the system buffer
};

// Sends one request to device's driver the way the I/O manager does, for a user-mode caller: a
// buffered system buffer of max(input, output) bytes holding the input.
Completion SendDeviceControl(PDEVICE_OBJECT device, ULONG code, const void* input,
                             ULONG inputLength, ULONG outputLength);
Completion SendMajor(PDEVICE_OBJECT device, UCHAR major);

// Opens and closes a handle to device: an exclusive device refuses a second open with
// STATUS_ACCESS_DENIED before its driver is asked; otherwise the open is the driver's answer.
NTSTATUS OpenHandle(PDEVICE_OBJECT device);
NTSTATUS CloseHandle(PDEVICE_OBJECT device);

}  // namespace ntk
