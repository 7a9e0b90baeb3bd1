// The stand-in NT kernel: object manager, I/O manager, guards and the tables a driver reads.
#include "platform/ntkernel/NtKernel.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <new>
#include <stdexcept>

// Imitates the kernel objects, buffered requests and fault guards a driver relies on, over one
// fixed arena and a few process-wide maps. Objects are carved from the arena with a header in
// front, and a map keyed by body address decides whether an address counts as a live object.
// Requests are built on the stack, passed to the driver's dispatch routine and read back as a
// Completion. Faults, raised by hardware or by an unknown address, jump to the innermost guard of
// the current thread. Reset rewinds the arena and clears the maps, so pointers obtained before it
// must not be used after it.
ULONG_PTR KeServiceDescriptorTable[4] = {};

namespace {

// Six pointer-wide words in front of every object body; the handle count is the second word,
// so it lies five words (20 bytes on 32-bit, 40 on 64-bit) before the body.
struct ObjectHeader {
    LONG_PTR PointerCount;
    LONG_PTR HandleCount;
    PVOID Type;
    PVOID NameInfo;
    PVOID SecurityDescriptor;
    PVOID Reserved;
};
static_assert(sizeof(ObjectHeader) == 6 * sizeof(void*), "six words");

// Bookkeeping kept outside the arena. Named separates an object with an empty name from one
// without a name, and the two Fail fields hold a status that the next matching call returns once
// and then clears.
struct ObjectRecord {
    bool Named = false;
    std::u16string Name;
    NTSTATUS FailReference = STATUS_SUCCESS;
    NTSTATUS FailNameQuery = STATUS_SUCCESS;
};

// Objects never move: they live in one fixed arena that Reset empties.
constexpr size_t kArenaBytes = 1 << 20;
alignas(16) unsigned char g_arena[kArenaBytes];
size_t g_arenaUsed = 0;

std::map<PVOID, ObjectRecord> g_objects;             // by body address
std::map<std::u16string, PDEVICE_OBJECT> g_devices;  // the \Device directory
std::map<std::u16string, std::u16string> g_links;    // symbolic links and their targets
std::deque<DRIVER_OBJECT> g_drivers;
NTK_IDT_REGISTER g_idtRegister = {};
bool g_callerPrivileged = true;

PVOID ArenaAllocate(size_t bytes)
{
    size_t rounded = (bytes + 15) & ~size_t(15);
    if (rounded > kArenaBytes - g_arenaUsed) throw std::bad_alloc();
    PVOID p = g_arena + g_arenaUsed;
    g_arenaUsed += rounded;
    std::memset(p, 0, rounded);
    return p;
}

ObjectHeader* HeaderOf(PVOID body)
{
    // The header directly precedes the body, so one ObjectHeader back from the body is its start.
    // Nothing is looked up here; callers that need a liveness check call RecordOf first.
    return reinterpret_cast<ObjectHeader*>(body) - 1;
}

// The record of a live object; anything else faults, as touching it in a kernel would.
ObjectRecord& RecordOf(PVOID body)
{
    auto it = g_objects.find(body);
    if (it == g_objects.end()) ExRaiseAccessViolation();
    return it->second;
}

// I/O manager --------------------------------------------------------------------------------
struct IrpBlock {
    // Irp has to stay the first member: IofCompleteRequest casts the PIRP it receives back to the
    // enclosing IrpBlock.
    IRP Irp;
    IO_STACK_LOCATION Stack;
    int Completions;
    CCHAR Boost;
};

NTSTATUS NTAPI DefaultDispatch(PDEVICE_OBJECT, PIRP Irp)
{
    Irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
    Irp->IoStatus.Information = 0;
    IofCompleteRequest(Irp, IO_NO_INCREMENT);
    return STATUS_INVALID_DEVICE_REQUEST;
}

ntk::Completion Send(PDEVICE_OBJECT device, UCHAR major, ULONG code, const void* input,
                     ULONG inputLength, ULONG outputLength)
{
    // Bytes the driver does not write keep a pattern, so a test sees what it left alone.
    std::vector<unsigned char> systemBuffer(std::max(inputLength, outputLength), 0xCD);
    if (inputLength) std::memcpy(systemBuffer.data(), input, inputLength);

    IrpBlock block = {};
    block.Irp.Type = IO_TYPE_IRP;
    block.Irp.Size = sizeof(IRP);
    block.Irp.AssociatedIrp.SystemBuffer = systemBuffer.empty() ? nullptr : systemBuffer.data();
    block.Irp.IoStatus.Status = (NTSTATUS)0x12345678;
    block.Irp.IoStatus.Information = 0xDEADBEEF;
    block.Irp.RequestorMode = UserMode;
    block.Irp.StackCount = 1;
    block.Irp.CurrentLocation = 1;
    block.Irp.Tail.Overlay.CurrentStackLocation = &block.Stack;
    block.Stack.MajorFunction = major;
    block.Stack.DeviceObject = device;
    block.Stack.Parameters.DeviceIoControl.OutputBufferLength = outputLength;
    block.Stack.Parameters.DeviceIoControl.InputBufferLength = inputLength;
    block.Stack.Parameters.DeviceIoControl.IoControlCode = code;
    block.Boost = -1;

    ntk::Completion result;
    result.Returned = device->DriverObject->MajorFunction[major](device, &block.Irp);
    result.Status = block.Irp.IoStatus.Status;
    result.Information = block.Irp.IoStatus.Information;
    result.Completions = block.Completions;
    result.Boost = block.Boost;
    size_t copied = std::min<size_t>(result.Information, systemBuffer.size());
    result.Output.assign(systemBuffer.begin(), systemBuffer.begin() + copied);
    return result;
}

}  // namespace

PVOID MmSystemRangeStart = g_arena;

BOOLEAN NTAPI SeSinglePrivilegeCheck(LUID PrivilegeValue, KPROCESSOR_MODE PreviousMode)
{
    if (PrivilegeValue.LowPart != (ULONG)SE_DEBUG_PRIVILEGE || PrivilegeValue.HighPart != 0)
        return FALSE;
    return PreviousMode == KernelMode || g_callerPrivileged;
}

// Runtime routines ---------------------------------------------------------------------------
size_t wcslen(const WCHAR* s)
{
    size_t n = 0;
    while (s[n]) ++n;
    return n;
}

WCHAR* wcsncat(WCHAR* destination, const WCHAR* source, size_t count)
{
    WCHAR* end = destination + wcslen(destination);
    size_t i = 0;
    for (; i < count && source[i]; ++i) end[i] = source[i];
    end[i] = 0;
    return destination;
}

VOID NTAPI RtlInitUnicodeString(PUNICODE_STRING DestinationString, PCWSTR SourceString)
{
    if (!SourceString) {
        DestinationString->Length = DestinationString->MaximumLength = 0;
        DestinationString->Buffer = nullptr;
        return;
    }
    size_t bytes = wcslen(SourceString) * sizeof(WCHAR);
    DestinationString->Length = (USHORT)bytes;
    DestinationString->MaximumLength = (USHORT)(bytes + sizeof(WCHAR));
    DestinationString->Buffer = const_cast<PWSTR>(SourceString);
}

static std::u16string Text(PUNICODE_STRING s)
{
    if (!s || !s->Buffer) return std::u16string();
    return std::u16string(s->Buffer, s->Length / sizeof(WCHAR));
}

// I/O manager routines -----------------------------------------------------------------------
NTSTATUS NTAPI IoCreateDevice(PDRIVER_OBJECT DriverObject, ULONG DeviceExtensionSize,
                              PUNICODE_STRING DeviceName, DEVICE_TYPE DeviceType,
                              ULONG DeviceCharacteristics, BOOLEAN Exclusive,
                              PDEVICE_OBJECT* DeviceObject)
{
    std::u16string name = Text(DeviceName);
    if (DeviceName && g_devices.count(name)) return STATUS_OBJECT_NAME_COLLISION;
    auto* device = static_cast<PDEVICE_OBJECT>(ntk::CreateObject(
        sizeof(DEVICE_OBJECT) + DeviceExtensionSize, DeviceName ? name.c_str() : nullptr, 1, 0));
    device->Type = IO_TYPE_DEVICE;
    device->Size = (USHORT)(sizeof(DEVICE_OBJECT) + DeviceExtensionSize);
    device->DriverObject = DriverObject;
    device->DeviceType = DeviceType;
    device->Characteristics = DeviceCharacteristics;
    device->Flags = Exclusive ? DO_EXCLUSIVE : 0;
    device->DeviceExtension = DeviceExtensionSize ? device + 1 : nullptr;
    device->NextDevice = DriverObject->DeviceObject;
    DriverObject->DeviceObject = device;
    if (DeviceName) g_devices[name] = device;
    *DeviceObject = device;
    return STATUS_SUCCESS;
}

VOID NTAPI IoDeleteDevice(PDEVICE_OBJECT DeviceObject)
{
    RecordOf(DeviceObject);
    if (PDRIVER_OBJECT driver = DeviceObject->DriverObject) {
        for (PDEVICE_OBJECT* p = &driver->DeviceObject; *p; p = &(*p)->NextDevice) {
            if (*p == DeviceObject) {
                *p = DeviceObject->NextDevice;
                break;
            }
        }
    }
    for (auto it = g_devices.begin(); it != g_devices.end(); ++it) {
        if (it->second == DeviceObject) {
            g_devices.erase(it);
            break;
        }
    }
    g_objects.erase(DeviceObject);
}

NTSTATUS NTAPI IoCreateSymbolicLink(PUNICODE_STRING SymbolicLinkName, PUNICODE_STRING DeviceName)
{
    return ntk::CreateLink(Text(SymbolicLinkName), Text(DeviceName));
}

NTSTATUS NTAPI IoDeleteSymbolicLink(PUNICODE_STRING SymbolicLinkName)
{
    return g_links.erase(Text(SymbolicLinkName)) ? STATUS_SUCCESS : STATUS_OBJECT_NAME_NOT_FOUND;
}

VOID FASTCALL IofCompleteRequest(PIRP Irp, CCHAR PriorityBoost)
{
    auto* block = reinterpret_cast<IrpBlock*>(Irp);
    ++block->Completions;
    block->Boost = PriorityBoost;
}

// Object manager routines --------------------------------------------------------------------
NTSTATUS NTAPI ObReferenceObjectByPointer(PVOID Object, ACCESS_MASK, POBJECT_TYPE, KPROCESSOR_MODE)
{
    ObjectRecord& record = RecordOf(Object);
    if (record.FailReference != STATUS_SUCCESS) {
        NTSTATUS status = record.FailReference;
        record.FailReference = STATUS_SUCCESS;
        return status;
    }
    ++HeaderOf(Object)->PointerCount;
    return STATUS_SUCCESS;
}

LONG_PTR FASTCALL ObfDereferenceObject(PVOID Object)
{
    RecordOf(Object);
    return --HeaderOf(Object)->PointerCount;
}

LONG NTAPI ObGetObjectPointerCount(PVOID Object)
{
    RecordOf(Object);
    return (LONG)HeaderOf(Object)->PointerCount;
}

NTSTATUS NTAPI ObQueryNameString(PVOID Object, POBJECT_NAME_INFORMATION ObjectNameInfo,
                                 ULONG Length, PULONG ReturnLength)
{
    ObjectRecord& record = RecordOf(Object);
    if (record.FailNameQuery != STATUS_SUCCESS) {
        NTSTATUS status = record.FailNameQuery;
        record.FailNameQuery = STATUS_SUCCESS;
        return status;
    }
    size_t nameBytes = record.Name.size() * sizeof(WCHAR);
    size_t required = sizeof(OBJECT_NAME_INFORMATION) + (record.Named ? nameBytes + 2 : 0);
    if (ReturnLength) *ReturnLength = (ULONG)required;
    if (Length < required) return STATUS_INFO_LENGTH_MISMATCH;
    UNICODE_STRING& name = ObjectNameInfo->Name;
    if (!record.Named) {
        name.Length = name.MaximumLength = 0;
        name.Buffer = nullptr;
        return STATUS_SUCCESS;
    }
    name.Buffer = reinterpret_cast<PWSTR>(ObjectNameInfo + 1);
    std::memcpy(name.Buffer, record.Name.c_str(), nameBytes + 2);
    name.Length = (USHORT)nameBytes;
    name.MaximumLength = (USHORT)(nameBytes + 2);
    return STATUS_SUCCESS;
}

VOID NtkStoreIdtRegister(NTK_IDT_REGISTER* Register)
{
    std::memcpy(Register, &g_idtRegister, sizeof g_idtRegister);
}

// For tests ----------------------------------------------------------------------------------
namespace ntk {

void Reset()
{
    g_objects.clear();
    g_devices.clear();
    g_links.clear();
    g_drivers.clear();
    g_arenaUsed = 0;
    g_idtRegister = NTK_IDT_REGISTER{};
    MmSystemRangeStart = g_arena;
    g_callerPrivileged = true;
    std::fill(std::begin(KeServiceDescriptorTable), std::end(KeServiceDescriptorTable), 0);
}

PVOID CreateObject(size_t bodySize, const char16_t* name, LONG pointerCount, LONG handleCount)
{
    ObjectRecord record;
    if (name) {
        record.Named = true;
        record.Name = name;
        // 0xFFFC bytes are 32,766 characters; with the terminator that makes 0xFFFE, which still
        // fits the 16-bit MaximumLength. The check precedes the allocation, so a throw uses no
        // arena space.
        if (record.Name.size() * sizeof(WCHAR) > 0xFFFC)
            throw std::length_error("a counted name holds at most 32,766 characters");
    }
    auto* header = static_cast<ObjectHeader*>(ArenaAllocate(sizeof(ObjectHeader) + bodySize));
    header->PointerCount = pointerCount;
    header->HandleCount = handleCount;
    PVOID body = header + 1;
    g_objects[body] = std::move(record);
    return body;
}

PDEVICE_OBJECT CreateDeviceObject(const char16_t* name)
{
    auto* device = static_cast<PDEVICE_OBJECT>(CreateObject(sizeof(DEVICE_OBJECT), name, 1, 0));
    device->Type = IO_TYPE_DEVICE;
    device->Size = sizeof(DEVICE_OBJECT);
    if (name) g_devices[name] = device;
    return device;
}

PFILE_OBJECT CreateFileObject(PDEVICE_OBJECT device, const char16_t* fileName, int fileNameBytes)
{
    auto* file = static_cast<PFILE_OBJECT>(CreateObject(sizeof(FILE_OBJECT), nullptr, 1, 1));
    file->Type = IO_TYPE_FILE;
    file->Size = sizeof(FILE_OBJECT);
    file->DeviceObject = device;
    if (fileName) {
        size_t units = std::char_traits<char16_t>::length(fileName);
        // The name is counted, not terminated: a marker follows it to catch over-reads.
        auto* buffer = static_cast<PWSTR>(ArenaAllocate((units + 1) * sizeof(WCHAR)));
        std::memcpy(buffer, fileName, units * sizeof(WCHAR));
        buffer[units] = u'#';
        // A negative fileNameBytes selects the real length. For "ab" that is 4; passing 6 makes
        // the reported name include the marker.
        USHORT bytes = (USHORT)(fileNameBytes >= 0 ? fileNameBytes : units * sizeof(WCHAR));
        file->FileName.Length = bytes;
        file->FileName.MaximumLength = bytes;
        file->FileName.Buffer = buffer;
    }
    return file;
}

void SetSystemRangeStart(const void* start)
{
    MmSystemRangeStart = const_cast<void*>(start);
}

void SetCallerPrivileged(bool privileged)
{
    g_callerPrivileged = privileged;
}

void SetCounts(PVOID object, LONG pointerCount, LONG handleCount)
{
    HeaderOf(object)->PointerCount = pointerCount;
    HeaderOf(object)->HandleCount = handleCount;
}

LONG PointerCount(PVOID object)
{
    // Reads the header without a liveness check, so the count can still be read after
    // IoDeleteDevice, until Reset.
    return (LONG)HeaderOf(object)->PointerCount;
}

void FailReference(PVOID object, NTSTATUS status)
{
    // An object without a record makes at() throw std::out_of_range here, rather than raise into a
    // guard.
    g_objects.at(object).FailReference = status;
}

void FailNameQuery(PVOID object, NTSTATUS status)
{
    g_objects.at(object).FailNameQuery = status;
}

void SetIdtRegister(const void* base, USHORT limit)
{
    g_idtRegister.Limit = limit;
    g_idtRegister.Base = reinterpret_cast<ULONG_PTR>(base);
}

PDEVICE_OBJECT FindDevice(const std::u16string& name)
{
    auto it = g_devices.find(name);
    return it == g_devices.end() ? nullptr : it->second;
}

bool FindLink(const std::u16string& link, std::u16string* target)
{
    auto it = g_links.find(link);
    if (it == g_links.end()) return false;
    if (target) *target = it->second;
    return true;
}

NTSTATUS CreateLink(const std::u16string& link, const std::u16string& target)
{
    if (g_links.count(link)) return STATUS_OBJECT_NAME_COLLISION;
    g_links[link] = target;
    return STATUS_SUCCESS;
}

size_t DeviceCount()
{
    // Counts directory entries, so unnamed devices are not included.
    return g_devices.size();
}

DRIVER_OBJECT* CreateDriverObject()
{
    DRIVER_OBJECT& driver = g_drivers.emplace_back();
    driver = DRIVER_OBJECT{};
    driver.Type = IO_TYPE_DRIVER;
    driver.Size = sizeof(DRIVER_OBJECT);
    for (auto& dispatch : driver.MajorFunction) dispatch = DefaultDispatch;
    return &driver;
}

Completion SendDeviceControl(PDEVICE_OBJECT device, ULONG code, const void* input,
                             ULONG inputLength, ULONG outputLength)
{
    return Send(device, IRP_MJ_DEVICE_CONTROL, code, input, inputLength, outputLength);
}

Completion SendMajor(PDEVICE_OBJECT device, UCHAR major)
{
    return Send(device, major, 0, nullptr, 0, 0);
}

NTSTATUS OpenHandle(PDEVICE_OBJECT device)
{
    if ((device->Flags & DO_EXCLUSIVE) && device->ReferenceCount > 0) return STATUS_ACCESS_DENIED;
    NTSTATUS status = SendMajor(device, IRP_MJ_CREATE).Status;
    if (NT_SUCCESS(status)) ++device->ReferenceCount;
    return status;
}

NTSTATUS CloseHandle(PDEVICE_OBJECT device)
{
    NTSTATUS status = SendMajor(device, IRP_MJ_CLOSE).Status;
    if (device->ReferenceCount > 0) --device->ReferenceCount;
    return status;
}

}  // namespace ntk
