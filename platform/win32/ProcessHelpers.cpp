// A process's extended properties on NT: its token for the owner, the native basic information
// for the parent and the environment block (PEB), and reads of the process's memory at the
// x86 layouts of NT 4.0 and Windows 2000 for the environment and the command line.
#include "platform/ProcessHelpers.h"

#include <cstdio>
#include <cstring>

namespace {

// Offsets in the 32-bit process environment block and its process parameters.
constexpr DWORD PebProcessParameters = 0x10;
constexpr DWORD ParametersCommandLine = 0x40;  // a counted UTF-16 string
constexpr DWORD ParametersEnvironment = 0x48;

// A counted UTF-16 string as it lies in another process's memory.
struct RemoteUnicodeString {
    USHORT Length;  // bytes
    USHORT MaximumLength;
    DWORD Buffer;
};

bool ReadWord(HANDLE process, DWORD_PTR address, DWORD& value)
{
    SIZE_T read = 0;
    return ReadProcessMemory(process, reinterpret_cast<LPCVOID>(address), &value, sizeof value,
                             &read) &&
           read == sizeof value;
}

bool ReadParameters(HANDLE process, DWORD_PTR& parameters)
{
    ULONG_PTR peb = 0;
    DWORD parent = 0;
    if (!GetProcessBasicInfo(process, parent, peb)) return false;
    DWORD address = 0;
    if (!ReadWord(process, peb + PebProcessParameters, address) || address == 0) return false;
    parameters = address;
    return true;
}

// UTF-16 text of the system in the ANSI code page.
AnsiString ToAnsi(const WCHAR* text, int units)
{
    if (units <= 0) return AnsiString();
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return AnsiString();
    AnsiString result(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, units, &result[0], bytes, nullptr, nullptr);
    return result;
}

}  // namespace

bool GetProcessOwner(HANDLE process, char* buffer, DWORD size)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return false;
    // The token's user and its SID, in a buffer of pointer-aligned words.
    DWORD userBuffer[25] = {};
    DWORD returned = 0;
    char name[100] = {};
    char domain[100] = {};
    DWORD nameLength = sizeof name;
    DWORD domainLength = sizeof domain;
    SID_NAME_USE use;
    const bool found =
        GetTokenInformation(token, TokenUser, userBuffer, sizeof userBuffer, &returned) &&
        LookupAccountSidA(nullptr, reinterpret_cast<TOKEN_USER*>(userBuffer)->User.Sid, name,
                          &nameLength, domain, &domainLength, &use);
    CloseHandle(token);
    if (!found) return false;
    std::snprintf(buffer, size, "%s\\%s", domain, name);
    return true;
}

bool GetProcessBasicInfo(HANDLE process, DWORD& parentPid, DWORD_PTR& environmentAddress)
{
    PROCESS_BASIC_INFORMATION info = {};
    ULONG returned = 0;
    const NTSTATUS status =
        NtQueryInformationProcess(process, ProcessBasicInformation, &info, sizeof info, &returned);
    if (status != STATUS_SUCCESS) {
        parentPid = 0;
        environmentAddress = 0;
        return false;
    }
    parentPid = static_cast<DWORD>(info.InheritedFromUniqueProcessId);
    environmentAddress = info.PebBaseAddress;
    return true;
}

bool ReadProcessEnvironment(HANDLE process, DWORD_PTR environmentAddress, DWORD maxBytes,
                            std::vector<AnsiString>& strings)
{
    DWORD parameters = 0;
    DWORD environment = 0;
    if (!ReadWord(process, environmentAddress + PebProcessParameters, parameters) ||
        !ReadWord(process, parameters + ParametersEnvironment, environment))
        return false;

    // A block that lies close to the end of its readable memory is read with the first size
    // that fits, halving from maxBytes.
    std::vector<WCHAR> block(maxBytes / sizeof(WCHAR) + 1, 0);
    DWORD bytes = maxBytes;
    SIZE_T read = 0;
    while (bytes != 0 &&
           !ReadProcessMemory(process, reinterpret_cast<LPCVOID>(DWORD_PTR(environment)),
                              block.data(), bytes, &read))
        bytes /= 2;
    if (bytes == 0) return false;

    // Each string ends at its zero character; an empty one ends the block. A string cut by the
    // end of the bytes read is kept with what was read of it.
    const size_t units = bytes / sizeof(WCHAR);
    size_t start = 0;
    while (start < units && block[start] != 0) {
        size_t end = start;
        while (end < units && block[end] != 0) ++end;
        strings.push_back(ToAnsi(&block[start], static_cast<int>(end - start)));
        start = end + 1;
    }
    return true;
}

AnsiString EnvironmentNameKey(const AnsiString& name)
{
    return AnsiLowerCase(name);
}

std::vector<AnsiString> EnvironmentLines(const std::vector<AnsiString>& strings)
{
    // The lines of the strings' text, every string followed by CR LF.
    AnsiString text;
    for (const AnsiString& string : strings) text += string + "\r\n";
    std::vector<AnsiString> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    return lines;
}

bool GetProcessHardErrorMode(HANDLE process, DWORD& mode)
{
    DWORD value = 0;
    if (NtQueryInformationProcess(process, ProcessDefaultHardErrorMode, &value, sizeof value,
                                  nullptr) != STATUS_SUCCESS)
        return false;
    mode = value;
    return true;
}

bool GetProcessCreationTime(HANDLE process, LONGLONG& creationTime)
{
    FILETIME creation, exit, kernel, user;
    if (!GetProcessTimes(process, &creation, &exit, &kernel, &user)) return false;
    creationTime =
        static_cast<LONGLONG>((ULONGLONG(creation.dwHighDateTime) << 32) | creation.dwLowDateTime);
    return true;
}

bool GetProcessCommandLine(HANDLE process, char* buffer, DWORD size)
{
    if (buffer == nullptr || size == 0) return false;
    buffer[size - 1] = '\0';
    // The command line of the process parameters: a counted UTF-16 string. No more characters
    // are read than the buffer can take.
    DWORD_PTR parameters = 0;
    RemoteUnicodeString line = {};
    SIZE_T read = 0;
    if (!ReadParameters(process, parameters) ||
        !ReadProcessMemory(process, reinterpret_cast<LPCVOID>(parameters + ParametersCommandLine),
                           &line, sizeof line, &read) ||
        line.Buffer == 0)
        return false;
    const size_t units = std::min<size_t>(line.Length / sizeof(WCHAR), size - 1);
    std::vector<WCHAR> text(units + 1, 0);
    if (units != 0 && !ReadProcessMemory(process, reinterpret_cast<LPCVOID>(DWORD_PTR(line.Buffer)),
                                         text.data(), units * sizeof(WCHAR), &read))
        return false;
    AnsiString ansi = ToAnsi(text.data(), static_cast<int>(units));
    if (ansi.size() > size - 1) ansi.resize(size - 1);
    std::memcpy(buffer, ansi.c_str(), ansi.size() + 1);
    return true;
}

NTSTATUS QueryProcessHandles(DWORD pid, void* buffer, ULONG length, ULONG* returnLength)
{
    // NT 4.0 lists the whole machine's table only: the caller keeps the process's entries.
    return NtQuerySystemInformation(SystemHandleInformation, buffer, length, returnLength);
}
