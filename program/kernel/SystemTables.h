// Which of the built-in tables the running system uses: the object-type names and handle
// pictures of the handle table, and the service names of the service table.
#pragma once

#include "platform/Win32.h"

enum class TSystemTables {
    NT4,    // Windows NT 4.0 (and every Windows version the other lists do not fit)
    W2K,    // Windows 2000
    Linux,  // the Linux flavour's own: descriptor kinds and x86-64 system calls
};

// The name lists by GetVersionExA: Linux's on Linux, Windows 2000's when the major version is
// exactly 5, NT 4.0's otherwise.
TSystemTables NameTablesFor(const OSVERSIONINFOA& version);
// The handle pictures by the low byte of GetVersion() (the major version): Windows 2000's from
// 5 on, NT 4.0's below; Linux's on Linux, whatever the kernel's major version.
TSystemTables HandleImagesFor(DWORD version, bool linuxPlatform);

// The choices for this run: made once, on first use, and kept.
TSystemTables RunningNameTables();
TSystemTables RunningHandleImages();
