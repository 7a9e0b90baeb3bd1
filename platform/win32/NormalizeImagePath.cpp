// The NT kernel and native layer report image paths in forms of their own (\SystemRoot\...,
// \??\C:\..., a path without drive, a bare driver file name); this turns them into Win32 paths.
#include "platform/ProcessHelpers.h"

namespace {

bool StartsWith(const AnsiString& text, const AnsiString& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Read on first use and kept; read again while it is still empty.
const AnsiString& WindowsDirectory()
{
    static AnsiString directory;
    if (directory.empty()) {
        char buffer[MAX_PATH] = {};
        if (GetWindowsDirectoryA(buffer, MAX_PATH) != 0) directory = buffer;
    }
    return directory;
}

}  // namespace

AnsiString NormalizeImagePath(const AnsiString& path)
{
    const AnsiString lower = AnsiLowerCase(path);
    const AnsiString& windows = WindowsDirectory();
    if (StartsWith(lower, "\\systemroot\\")) return windows + lower.substr(11);
    if (StartsWith(lower, "\\??\\")) return lower.substr(4);
    if (path.find('\\') != AnsiString::npos) {
        const AnsiString withoutDrive = windows.size() > 2 ? AnsiLowerCase(windows.substr(2)) : "";
        if (StartsWith(lower, withoutDrive)) return windows.substr(0, 2) + path;
        return path;
    }
    return windows + "\\System32\\Drivers\\" + path;
}
