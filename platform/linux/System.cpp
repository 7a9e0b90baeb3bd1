// Waiting and the version of the system.
#include <sys/utsname.h>
#include <time.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/Win32.h"

namespace {

// The zeros and the empty release string are what callers get when uname fails.
struct KernelVersion {
    DWORD Major = 0, Minor = 0, Patch = 0;
    char Release[sizeof(utsname::release)] = {};
};

KernelVersion RunningKernel() {
    KernelVersion version;
    utsname names;
    if (uname(&names) == 0) {
        unsigned major = 0, minor = 0, patch = 0;
        // Reading stops at the first mismatch: "6.8.0-45-generic" gives 6, 8 and 0, and parts not
        // reached keep their 0.
        std::sscanf(names.release, "%u.%u.%u", &major, &minor, &patch);
        version.Major = major;
        version.Minor = minor;
        version.Patch = patch;
        std::memcpy(version.Release, names.release, sizeof version.Release);
        version.Release[sizeof version.Release - 1] = '\0';
    }
    return version;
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
    // As on Win32: major in the low byte, minor in the next, the build (here the kernel's patch
    // level) in the high word.
    const KernelVersion kernel = RunningKernel();
    // Kernel 6.8.12 gives 0x000C0806. The 0x7FFF mask keeps the top bit clear.
    return (kernel.Major & 0xFF) | ((kernel.Minor & 0xFF) << 8) | ((kernel.Patch & 0x7FFF) << 16);
}

BOOL GetVersionExA(LPOSVERSIONINFOA versionInfo) {
    // The caller must set the size field before the call; a larger structure is accepted.
    if (!versionInfo || versionInfo->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    const KernelVersion kernel = RunningKernel();
    versionInfo->dwMajorVersion = kernel.Major;
    versionInfo->dwMinorVersion = kernel.Minor;
    versionInfo->dwBuildNumber = kernel.Patch;
    versionInfo->dwPlatformId = VER_PLATFORM_LINUX;
    std::snprintf(versionInfo->szCSDVersion, sizeof versionInfo->szCSDVersion, "%s",
                  kernel.Release);
    return TRUE;
}
