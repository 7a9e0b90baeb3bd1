#include "program/sysinfo/FileHelpers.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "program/sysinfo/SafePtr.h"

DWORD GetFileSizeByName(const AnsiString& path)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE || file == nullptr) return 0xFFFFFFFF;
    const DWORD size = GetFileSize(file, nullptr);
    CloseHandle(file);
    return size;
}

namespace {

// Reads the whole version block of a file into block; false when it has none.
bool ReadVersionBlock(const AnsiString& path, JTVSafePtr<char>& block)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    if (size == 0) return false;
    block.Reset(new char[size]);
    return GetFileVersionInfoA(path.c_str(), handle, size, block.Get()) != FALSE;
}

// The descriptions learnt in the outermost TDescriptionScope, and how deep the scopes are.
std::unordered_map<AnsiString, AnsiString> KnownDescriptions;
int DescriptionScopeDepth = 0;

AnsiString DescribeFile(const AnsiString& path)
{
    JTVSafePtr<char> block;
    if (!ReadVersionBlock(path, block)) return AnsiString();

    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.Get(), "\\VarFileInfo\\Translation", &value, &length) ||
        value == nullptr || length < 4)
        return AnsiString();
    WORD translation[2];
    std::memcpy(translation, value, sizeof translation);

    char key[64];
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%08X\\FileDescription",
                  static_cast<unsigned>(translation[0]) * 65536u + translation[1]);
    if (!VerQueryValueA(block.Get(), key, &value, &length) || value == nullptr) return AnsiString();
    // The length counts characters with the terminating zero; never read past it.
    const char* text = static_cast<const char*>(value);
    return AnsiString(text, strnlen(text, length));
}

}  // namespace

TDescriptionScope::TDescriptionScope()
{
    ++DescriptionScopeDepth;
}

TDescriptionScope::~TDescriptionScope()
{
    if (--DescriptionScopeDepth == 0) KnownDescriptions.clear();
}

AnsiString GetFileDescription(const AnsiString& path)
{
    if (DescriptionScopeDepth == 0) return DescribeFile(path);
    const auto known = KnownDescriptions.find(path);
    if (known != KnownDescriptions.end()) return known->second;
    return KnownDescriptions.emplace(path, DescribeFile(path)).first->second;
}

void GetOwnFileVersion(int& major, int& minor, int& release, int& build)
{
    major = minor = release = build = 0;
    char fileName[MAX_LONG_PATH] = {};
    if (GetModuleFileNameA(nullptr, fileName, MAX_LONG_PATH) == 0) return;
    JTVSafePtr<char> block;
    if (!ReadVersionBlock(fileName, block)) return;
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.Get(), "\\", &value, &length) || value == nullptr ||
        length < sizeof(VS_FIXEDFILEINFO))
        return;
    VS_FIXEDFILEINFO info;
    std::memcpy(&info, value, sizeof info);
    major = HIWORD(info.dwFileVersionMS);
    minor = LOWORD(info.dwFileVersionMS);
    release = HIWORD(info.dwFileVersionLS);
    build = LOWORD(info.dwFileVersionLS);
}

AnsiString GetOwnVersionText()
{
    int major, minor, release, build;
    GetOwnFileVersion(major, minor, release, build);
    char text[64];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d", major, minor, release, build);
    return text;
}
