#include "program/kernel/SystemTables.h"

namespace {

bool IsLinuxPlatform(const OSVERSIONINFOA& version)
{
    return version.dwPlatformId == VER_PLATFORM_LINUX;
}

OSVERSIONINFOA RunningVersion()
{
    // GetVersionExA fails unless the size field is filled in before the call.
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version))
        version.dwMajorVersion = 0;  // unknown: the NT 4.0 lists, as for any other version
    return version;
}

}  // namespace

TSystemTables NameTablesFor(const OSVERSIONINFOA& version)
{
    if (IsLinuxPlatform(version)) return TSystemTables::Linux;
    return version.dwMajorVersion == 5 ? TSystemTables::W2K : TSystemTables::NT4;
}

TSystemTables HandleImagesFor(DWORD version, bool linuxPlatform)
{
    if (linuxPlatform) return TSystemTables::Linux;
    return LOBYTE(version) > 4 ? TSystemTables::W2K : TSystemTables::NT4;
}

TSystemTables RunningNameTables()
{
    static const TSystemTables tables = NameTablesFor(RunningVersion());
    return tables;
}

TSystemTables RunningHandleImages()
{
    static const TSystemTables tables =
        HandleImagesFor(GetVersion(), NameTablesFor(RunningVersion()) == TSystemTables::Linux);
    return tables;
}
