#include "program/sysinfo/LocalPSAPI.h"

#include <cstring>

#include "program/sysinfo/AutoHandleClose.h"
#include "platform/ProcessHelpers.h"
#include "platform/rtl/Classes.h"
#include "program/sysinfo/CheckedKill.h"
#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/ProcessProperties.h"

namespace {

// Module and driver names are read through one buffer for the longest path, zero-filled first,
// so that two paths that differ only late stay two paths.
constexpr DWORD NameBufferSize = MAX_LONG_PATH;

template <class T>
DWORD BytesFor(int capacity)
{
    return capacity > 0 ? static_cast<DWORD>(capacity) * static_cast<DWORD>(sizeof(T)) : 0;
}

}  // namespace

bool TLocalPSAPI::EnumProcessIds(DWORD* ids, int capacity, DWORD& count)
{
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

bool TLocalPSAPI::EnumModules(DWORD pid, HMODULE* modules, int capacity, DWORD& count)
{
    TAutoHandleClose process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid));
    if (process.Handle() == nullptr) return false;
    const BOOL ok =
        EnumProcessModules(process.Handle(), modules, BytesFor<HMODULE>(capacity), &count);
    count /= sizeof(HMODULE);
    return ok != FALSE;
}

bool TLocalPSAPI::GetModuleNames(DWORD pid, HMODULE module, AnsiString& baseName,
                                 AnsiString& fullName)
{
    TAutoHandleClose process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid));
    if (process.Handle() == nullptr) return false;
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

bool TLocalPSAPI::GetModuleInfo(DWORD pid, HMODULE module, DWORD_PTR& baseAddress,
                                DWORD_PTR& imageSize, DWORD_PTR& entryPoint)
{
    TAutoHandleClose process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid));
    if (process.Handle() == nullptr) return false;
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

bool TLocalPSAPI::GetProcessProperties(DWORD pid, TProcessProperties& properties)
{
    // Without the right to read its memory a process still shows what the system shows every
    // user (on Linux its owner, parent, start time and command line); what needs the memory
    // then fails on its own, and its environment is the refusal, so that the Environment tab
    // says why it has nothing to show instead of looking like a process without variables.
    HANDLE opened = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    const bool memoryReadable = opened != nullptr;
    if (!memoryReadable) opened = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid);
    TAutoHandleClose process(opened);
    if (process.Handle() == nullptr) return false;
    GatherProcessProperties(process.Handle(), properties);
    if (!memoryReadable) {
        TStringList refusal;
        refusal.Add(CannotOpenProcess);
        properties.Environment = refusal.Text();
        properties.EnvironmentStrings = {CannotOpenProcess};
    }
    return true;
}

bool TLocalPSAPI::GetProcessShownName(DWORD pid, AnsiString& baseName, AnsiString& fullName)
{
    TAutoHandleClose process(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid));
    if (process.Handle() == nullptr) return false;
    return ::GetProcessShownName(process.Handle(), baseName, fullName);
}
