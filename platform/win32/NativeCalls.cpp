// The ntdll calls that the program makes, looked up in ntdll.dll when first called: the import
// libraries of the oldest systems do not all export them.
#include "platform/Win32.h"

namespace {

template <typename Routine>
Routine NtdllRoutine(const char* name)
{
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll == nullptr) return nullptr;
    // Through the generic function pointer type: the address's own type is ours to name.
    return reinterpret_cast<Routine>(reinterpret_cast<void (*)()>(GetProcAddress(ntdll, name)));
}

typedef NTSTATUS(WINAPI* QuerySystemInformationRoutine)(ULONG, LPVOID, ULONG, ULONG*);
typedef NTSTATUS(WINAPI* QueryInformationProcessRoutine)(HANDLE, ULONG, LPVOID, ULONG, ULONG*);

}  // namespace

NTSTATUS NtQuerySystemInformation(ULONG informationClass, LPVOID buffer, ULONG length,
                                  ULONG* returnLength)
{
    static const auto routine =
        NtdllRoutine<QuerySystemInformationRoutine>("NtQuerySystemInformation");
    if (routine == nullptr) return STATUS_NOT_IMPLEMENTED;
    return routine(informationClass, buffer, length, returnLength);
}

NTSTATUS NtQueryInformationProcess(HANDLE process, ULONG informationClass, LPVOID buffer,
                                   ULONG length, ULONG* returnLength)
{
    static const auto routine =
        NtdllRoutine<QueryInformationProcessRoutine>("NtQueryInformationProcess");
    if (routine == nullptr) return STATUS_NOT_IMPLEMENTED;
    return routine(process, informationClass, buffer, length, returnLength);
}
