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

NTSTATUS KvoQueryObjectName(PVOID Buffer, ULONG InputLength, ULONG OutputLength,
                            ULONG_PTR* Information)
{
    if (InputLength < sizeof(KVO_OBJECT_NAME_REQUEST)) return STATUS_INVALID_PARAMETER;

    KVO_NAME_BUFFER name;
    RtlZeroMemory(&name, sizeof name);
    name.Header.Name.MaximumLength = sizeof name.Space;
    KVO_OBJECT_NAME_REQUEST request;
    RtlCopyMemory(&request, Buffer, sizeof request);
    PVOID const object = (PVOID)(ULONG_PTR)request.Object;

    // Read again after a fault, so kept in memory rather than in registers.
    volatile BOOLEAN referenced = FALSE;
    volatile NTSTATUS status = STATUS_ACCESS_DENIED;

    KVO_TRY
    if (IsPlausibleObject(object)) {
        status = ObReferenceObjectByPointer(object, 0, NULL, KernelMode);
        if (NT_SUCCESS(status)) {
            referenced = TRUE;
            PCWSTR text = name.Space;
            ULONG textBytes = 0;
            PFILE_OBJECT file = (PFILE_OBJECT)object;
            // A file object's name is always its device's name and its own file name; the
            // object manager is never asked for it.
            if (file->Type == KVO_FILE_OBJECT_TYPE && file->Size == KVO_FILE_OBJECT_SIZE) {
                if (file->DeviceObject != NULL) status = KvoFileObjectName(file, &name, &textBytes);
            } else {
                ULONG returned = 0;
                status = ObQueryNameString(object, &name.Header, KVO_NAME_QUERY_LENGTH, &returned);
                if (NT_SUCCESS(status)) {
                    text = name.Header.Name.Buffer;
                    textBytes = name.Header.Name.Length;
                }
            }
            if (NT_SUCCESS(status)) {
                // A name longer than the caller's room is cut, not refused.
                ULONG bytes = Smaller(Smaller(textBytes, OutputLength), KVO_NAME_BUDGET);
                if (bytes != 0) RtlCopyMemory(Buffer, text, bytes);
                *Information = bytes;
            }
            referenced = FALSE;
            ObDereferenceObject(object);
        }
    }
    KVO_EXCEPT
    status = STATUS_ACCESS_DENIED;
    *Information = 0;
    if (referenced) ObDereferenceObject(object);
    KVO_END_TRY
    return status;
}
