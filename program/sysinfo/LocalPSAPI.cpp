#include "program/sysinfo/LocalPSAPI.h"

#include <cstring>
#include <memory>

#include "platform/ProcessHelpers.h"
#include "platform/rtl/Classes.h"
#include "program/sysinfo/CheckedKill.h"
#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/ProcessProperties.h"

namespace {

// Module and driver names are read through one buffer for the longest path, zero-filled first,
// so that two paths that differ only late stay two paths.
constexpr DWORD NameBufferSize = MAX_LONG_PATH;

bool RefusedForLackOfRights()
{
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
}

// A capacity of zero or less gives 0 bytes. The largest that EnumerateGrowing uses, 1 << 22, gives
// 33554432 bytes with 8-byte entries, well within a DWORD.
template <class T>
DWORD BytesFor(int capacity)
{
    return capacity > 0 ? static_cast<DWORD>(capacity) * static_cast<DWORD>(sizeof(T)) : 0;
}

}  // namespace

bool TLocalPSAPI::EnumProcessIds(DWORD* ids, int capacity, DWORD& count)
{
    // EnumProcesses reports the bytes it wrote, not the bytes it needed, so a list that was cut
    // short shows only as a count equal to the capacity.
    const BOOL ok = EnumProcesses(ids, BytesFor<DWORD>(capacity), &count);
    count /= sizeof(DWORD);
    return ok != FALSE;
}

bool TLocalPSAPI::EnumDriverBases(LPVOID* bases, int capacity, DWORD& count)
{
    const BOOL ok = EnumDeviceDrivers(bases, BytesFor<LPVOID>(capacity), &count);
    count /= sizeof(LPVOID);
    return ok != FALSE;
}

bool TLocalPSAPI::EnumModules(TProcessObject& process, HMODULE* modules, int capacity, DWORD& count)
{
    if (!process.Readable()) return RefusedForLackOfRights();
    const BOOL ok =
        EnumProcessModules(process.Handle(), modules, BytesFor<HMODULE>(capacity), &count);
    count /= sizeof(HMODULE);
    return ok != FALSE;
}

bool TLocalPSAPI::GetModuleNames(TProcessObject& process, HMODULE module, AnsiString& baseName,
                                 AnsiString& fullName)
{
    if (!process.Readable()) return RefusedForLackOfRights();
    char buffer[NameBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    if (GetModuleBaseNameA(process.Handle(), module, buffer, NameBufferSize) == 0) return false;
    baseName = AnsiString(buffer, strnlen(buffer, NameBufferSize));
    const DWORD copied = GetModuleFileNameExA(process.Handle(), module, buffer, NameBufferSize);
    fullName = AnsiString(buffer, strnlen(buffer, NameBufferSize));
    return copied != 0;
}

bool TLocalPSAPI::GetDriverNames(DWORD_PTR imageBase, AnsiString& baseName, AnsiString& fullName)
{
    LPVOID base = reinterpret_cast<LPVOID>(imageBase);
    char buffer[NameBufferSize];
    std::memset(buffer, 0, sizeof buffer);
    if (GetDeviceDriverBaseNameA(base, buffer, NameBufferSize) == 0) return false;
    baseName = AnsiString(buffer, strnlen(buffer, NameBufferSize));
    const DWORD copied = GetDeviceDriverFileNameA(base, buffer, NameBufferSize);
    fullName = AnsiString(buffer, strnlen(buffer, NameBufferSize));
    return copied != 0;
}

bool TLocalPSAPI::GetModuleInfo(TProcessObject& process, HMODULE module, DWORD_PTR& baseAddress,
                                DWORD_PTR& imageSize, DWORD_PTR& entryPoint)
{
    if (!process.Readable()) return RefusedForLackOfRights();
    MODULEINFO info = {};
    if (!GetModuleInformation(process.Handle(), module, &info, sizeof info)) return false;
    baseAddress = reinterpret_cast<DWORD_PTR>(info.lpBaseOfDll);
    imageSize = info.SizeOfImage;
    entryPoint = reinterpret_cast<DWORD_PTR>(info.EntryPoint);
    return true;
}

bool TLocalPSAPI::KillProcess(DWORD pid, LONGLONG creationTime)
{
    KillCheckedProcess(pid, creationTime);
    return true;
}

TProcessObjectRef TLocalPSAPI::OpenProcessObject(DWORD pid)
{
    // Without the right to read its memory a process still shows what the system shows every
    // user (on Linux its name, owner, parent, start time and command line).
    for (const DWORD access : {ProcessReadRights, ProcessQueryRights}) {
        if (HANDLE handle = OpenProcess(access, FALSE, pid))
            return std::make_shared<TProcessObject>(pid, handle, access);
        // Fewer rights help only a process that refused these; one that has gone stays gone.
        if (GetLastError() != ERROR_ACCESS_DENIED) break;
    }
    return nullptr;
}

bool TLocalPSAPI::GetProcessImageNames(TProcessObject& process, AnsiString& baseName,
                                       AnsiString& fullName)
{
    if (!process.Readable()) return RefusedForLackOfRights();
    return GetProcessImageName(process.Handle(), baseName, fullName);
}

bool TLocalPSAPI::GetProcessProperties(TProcessObject& process, TProcessProperties& properties)
{
    if (!process.Grants(ProcessQueryRights)) return RefusedForLackOfRights();
    GatherProcessProperties(process.Handle(), properties);
    // Without the right to read its memory, the environment is the refusal, so that the
    // Environment tab says why it has nothing to show instead of looking like a process
    // without variables.
    if (!process.Readable()) {
        properties.Environment = LinesText({CannotOpenProcess});
        properties.EnvironmentStrings = {CannotOpenProcess};
    }
    return true;
}

bool TLocalPSAPI::GetProcessShownName(TProcessObject& process, AnsiString& baseName,
                                      AnsiString& fullName)
{
    if (!process.Grants(ProcessQueryRights)) return RefusedForLackOfRights();
    return ::GetProcessShownName(process.Handle(), baseName, fullName);
}
