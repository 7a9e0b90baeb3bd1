// The main image of a process on NT: the first module the system enumerates.
#include "platform/ProcessHelpers.h"

#include <cstring>

bool GetProcessImageName(HANDLE process, AnsiString& name, AnsiString& fullName)
{
    HMODULE first = nullptr;
    DWORD needed = 0;
    if (!EnumProcessModules(process, &first, sizeof first, &needed)) return false;
    char buffer[MAX_LONG_PATH];
    std::memset(buffer, 0, sizeof buffer);
    if (GetModuleBaseNameA(process, first, buffer, MAX_LONG_PATH) == 0) return false;
    const AnsiString baseName(buffer, strnlen(buffer, MAX_LONG_PATH));
    const DWORD copied = GetModuleFileNameExA(process, first, buffer, MAX_LONG_PATH);
    if (copied == 0) return false;
    name = baseName;
    fullName = AnsiString(buffer, strnlen(buffer, MAX_LONG_PATH));
    return true;
}
