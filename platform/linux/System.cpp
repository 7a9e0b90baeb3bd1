// Waiting and the version of the system.
#include "platform/linux/System.h"

#include <sys/utsname.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Win32.h"

namespace {

// The system the callers' version tests choose their tables by: the newest NT they know
// (Windows 2000, 5.0 build 2195), whatever the kernel's own numbers are. The tables of the
// Linux flavour itself are chosen by the platform id; the kernel's release is the service-pack
// text.
constexpr DWORD kMajorVersion = 5;
constexpr DWORD kMinorVersion = 0;
constexpr DWORD kBuildNumber = 2195;

void KernelRelease(char* release, size_t size) {
    utsname names;
    std::snprintf(release, size, "%s", uname(&names) == 0 ? names.release : "");
}

}  // namespace

void Sleep(DWORD milliseconds) {
    // 1500 ms becomes 1 s and 500000000 ns, which keeps the nanoseconds below one second as
    // nanosleep requires.
    timespec wait{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    // An interrupted nanosleep stores the time left in wait, so the loop sleeps just the
    // remainder.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

DWORD GetVersion() {
    // As on Win32: major in the low byte, minor in the next, the build in the high word.
    return kMajorVersion | (kMinorVersion << 8) | (kBuildNumber << 16);
}

BOOL GetVersionExA(LPOSVERSIONINFOA versionInfo) {
    if (!versionInfo || versionInfo->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    versionInfo->dwMajorVersion = kMajorVersion;
    versionInfo->dwMinorVersion = kMinorVersion;
    versionInfo->dwBuildNumber = kBuildNumber;
    versionInfo->dwPlatformId = VER_PLATFORM_LINUX;
    KernelRelease(versionInfo->szCSDVersion, sizeof versionInfo->szCSDVersion);
    return TRUE;
}
