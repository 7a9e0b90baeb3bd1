// The psapi calls, bound at run time. psapi.dll is no part of NT 4.0's own install (programs
// that need it bring it along), and the loader refuses a program that imports it from a system
// that lacks it, with a message of its own that names nothing. Without the library each call
// fails with ERROR_MOD_NOT_FOUND, and PsapiAvailable lets the entry point say what is missing.
#include "platform/Win32.h"

namespace {

HMODULE Psapi()
{
    static const HMODULE module = LoadLibraryA("psapi.dll");
    return module;
}

template <typename Routine>
Routine PsapiRoutine(const char* name)
{
    HMODULE module = Psapi();
    if (module == nullptr) return nullptr;
    // Through the generic function pointer type: the address's own type is ours to name.
    return reinterpret_cast<Routine>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

template <typename Result>
Result Missing(Result failure)
{
    SetLastError(Psapi() == nullptr ? ERROR_MOD_NOT_FOUND : ERROR_PROC_NOT_FOUND);
    return failure;
}

}  // namespace

bool PsapiAvailable()
{
    return Psapi() != nullptr;
}

BOOL WINAPI EnumProcesses(DWORD* processIds, DWORD cb, DWORD* bytesReturned)
{
    static const auto routine = PsapiRoutine<decltype(&EnumProcesses)>("EnumProcesses");
    if (routine == nullptr) return Missing<BOOL>(FALSE);
    return routine(processIds, cb, bytesReturned);
}

BOOL WINAPI EnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb, LPDWORD bytesNeeded)
{
    static const auto routine = PsapiRoutine<decltype(&EnumProcessModules)>("EnumProcessModules");
    if (routine == nullptr) return Missing<BOOL>(FALSE);
    return routine(process, modules, cb, bytesNeeded);
}

DWORD WINAPI GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR baseName, DWORD size)
{
    static const auto routine = PsapiRoutine<decltype(&GetModuleBaseNameA)>("GetModuleBaseNameA");
    if (routine == nullptr) return Missing<DWORD>(0);
    return routine(process, module, baseName, size);
}

DWORD WINAPI GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR fileName, DWORD size)
{
    static const auto routine =
        PsapiRoutine<decltype(&GetModuleFileNameExA)>("GetModuleFileNameExA");
    if (routine == nullptr) return Missing<DWORD>(0);
    return routine(process, module, fileName, size);
}

BOOL WINAPI GetModuleInformation(HANDLE process, HMODULE module, LPMODULEINFO moduleInfo, DWORD cb)
{
    static const auto routine =
        PsapiRoutine<decltype(&GetModuleInformation)>("GetModuleInformation");
    if (routine == nullptr) return Missing<BOOL>(FALSE);
    return routine(process, module, moduleInfo, cb);
}

BOOL WINAPI EnumDeviceDrivers(LPVOID* imageBases, DWORD cb, LPDWORD bytesNeeded)
{
    static const auto routine = PsapiRoutine<decltype(&EnumDeviceDrivers)>("EnumDeviceDrivers");
    if (routine == nullptr) return Missing<BOOL>(FALSE);
    return routine(imageBases, cb, bytesNeeded);
}

DWORD WINAPI GetDeviceDriverBaseNameA(LPVOID imageBase, LPSTR baseName, DWORD size)
{
    static const auto routine =
        PsapiRoutine<decltype(&GetDeviceDriverBaseNameA)>("GetDeviceDriverBaseNameA");
    if (routine == nullptr) return Missing<DWORD>(0);
    return routine(imageBase, baseName, size);
}

DWORD WINAPI GetDeviceDriverFileNameA(LPVOID imageBase, LPSTR fileName, DWORD size)
{
    static const auto routine =
        PsapiRoutine<decltype(&GetDeviceDriverFileNameA)>("GetDeviceDriverFileNameA");
    if (routine == nullptr) return Missing<DWORD>(0);
    return routine(imageBase, fileName, size);
}
