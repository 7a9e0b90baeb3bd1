// The name of a kernel object given by its address: the plausibility test, the file-object
// name, and the request that puts them together under one exception guard.
#include "driver/KvoDriver.h"

namespace {
const WCHAR Separator[] = KVO_WIDE("\\");

inline ULONG Smaller(ULONG a, ULONG b)
{
    return a < b ? a : b;
}
}  // namespace

BOOLEAN IsPlausibleObject(PVOID Object)
{
    ULONG pointers = (ULONG)ObGetObjectPointerCount(Object);
    ULONG handles = *(volatile ULONG*)((ULONG_PTR)Object - KVO_HANDLE_COUNT_OFFSET);
    return pointers != 0 && pointers <= KVO_MAX_POINTER_COUNT && handles <= KVO_MAX_HANDLE_COUNT &&
           handles <= pointers;
}

NTSTATUS KvoFileObjectName(PFILE_OBJECT FileObject, KVO_NAME_BUFFER* Name, ULONG* NameBytes)
{
    ULONG returned = 0;
    NTSTATUS status = ObQueryNameString(FileObject->DeviceObject, &Name->Header,
                                        KVO_NAME_QUERY_LENGTH, &returned);
    if (!NT_SUCCESS(status)) return status;

    // The object manager writes the device's name right behind the header, into the zeroed
    // character space; a device without a name leaves that space empty.
    PWSTR text = Name->Space;
    const UNICODE_STRING& fileName = FileObject->FileName;
    if (fileName.Buffer != NULL) {
        ULONG fileUnits = fileName.Length / sizeof(WCHAR);
        ULONG used = (ULONG)wcslen(text);
        if ((fileUnits == 0 || fileName.Buffer[0] != Separator[0]) && used < KVO_NAME_BUDGET_UNITS)
            wcsncat(text, Separator, KVO_NAME_BUDGET_UNITS - used);
        used = (ULONG)wcslen(text);
        if (used < KVO_NAME_BUDGET_UNITS)
            wcsncat(text, fileName.Buffer, Smaller(fileUnits, KVO_NAME_BUDGET_UNITS - used));
    }
    *NameBytes = (ULONG)wcslen(text) * sizeof(WCHAR);
    return status;
}

namespace {

// One name request as its guarded part sees it. The guard's except part reads it after a fault,
// so it lives in memory that outlasts the guarded call.
struct NameQuery {
    PVOID Object;
    PVOID Buffer;
    ULONG OutputLength;
    BOOLEAN Referenced;
    NTSTATUS Status;
    ULONG_PTR Information;
    KVO_NAME_BUFFER Name;
};

// Examines the object and names it; every access to it may fault.
VOID NTAPI NameObjectGuarded(PVOID Context)
{
    NameQuery& query = *(NameQuery*)Context;
    PVOID const object = query.Object;
    if (!IsPlausibleObject(object)) return;  // Status stays STATUS_ACCESS_DENIED

    query.Status = ObReferenceObjectByPointer(object, 0, NULL, KernelMode);
    if (!NT_SUCCESS(query.Status)) return;
    query.Referenced = TRUE;

    PCWSTR text = query.Name.Space;
    ULONG textBytes = 0;
    PFILE_OBJECT file = (PFILE_OBJECT)object;
    // A file object's name is always its device's name and its own file name; the object
    // manager is never asked for it.
    if (file->Type == KVO_FILE_OBJECT_TYPE && file->Size == KVO_FILE_OBJECT_SIZE) {
        if (file->DeviceObject != NULL)
            query.Status = KvoFileObjectName(file, &query.Name, &textBytes);
    } else {
        ULONG returned = 0;
        query.Status =
            ObQueryNameString(object, &query.Name.Header, KVO_NAME_QUERY_LENGTH, &returned);
        if (NT_SUCCESS(query.Status)) {
            text = query.Name.Header.Name.Buffer;
            textBytes = query.Name.Header.Name.Length;
        }
    }
    if (NT_SUCCESS(query.Status)) {
        // A name longer than the caller's room is cut, not refused.
        ULONG bytes = Smaller(Smaller(textBytes, query.OutputLength), KVO_NAME_BUDGET);
        if (bytes != 0) RtlCopyMemory(query.Buffer, text, bytes);
        query.Information = bytes;
    }
    query.Referenced = FALSE;
    ObDereferenceObject(object);
}

}  // namespace

NTSTATUS KvoQueryObjectName(PVOID Buffer, ULONG InputLength, ULONG OutputLength,
                            ULONG_PTR* Information)
{
    if (InputLength < sizeof(KVO_OBJECT_NAME_REQUEST)) return STATUS_INVALID_PARAMETER;

    NameQuery query;
    RtlZeroMemory(&query, sizeof query);
    query.Name.Header.Name.MaximumLength = sizeof query.Name.Space;
    KVO_OBJECT_NAME_REQUEST request;
    RtlCopyMemory(&request, Buffer, sizeof request);
    query.Object = (PVOID)(ULONG_PTR)request.Object;
    query.Buffer = Buffer;
    query.OutputLength = OutputLength;
    query.Referenced = FALSE;
    query.Status = STATUS_ACCESS_DENIED;

    // An address below system space is the caller's own memory, where it could lay out an
    // object of its making (counts that pass, a type with procedures of its own) for the object
    // manager to run: refused before anything is read through it. The object's header, read
    // first, must lie in system space too.
    const ULONG_PTR address = (ULONG_PTR)query.Object;
    if (address < KVO_OBJECT_HEADER_BYTES ||
        address - KVO_OBJECT_HEADER_BYTES < (ULONG_PTR)MmSystemRangeStart)
        return STATUS_ACCESS_DENIED;

    if (!KvoCallGuarded(NameObjectGuarded, &query)) {
        // A fault while examining or naming the object: release what was taken, report nothing.
        if (query.Referenced) ObDereferenceObject(query.Object);
        *Information = 0;
        return STATUS_ACCESS_DENIED;
    }
    if (NT_SUCCESS(query.Status)) *Information = query.Information;
    return query.Status;
}
