// What the main window tells the user about its helper driver: why the kernel views are missing
// when the helper could not be opened, and the start of the helper for this user after
// authenticating, where the flavour offers that. Each flavour has its own form
// (linux/DriverNotice.cpp, nt/DriverNotice.cpp).
#pragma once

#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"

struct TDriverNotice {
    AnsiString Status;             // one status line with what to do; empty: nothing to say
    bool CanAuthenticate = false;  // authenticating can start the helper for this user
};

// The notice after InstallAndOpenDriver left no handle; installError is the error it gave.
TDriverNotice MissingDriverNotice(DWORD installError);

// The notice once the helper behind an open device has gone (it ended, or was stopped from
// outside); empty while it is there, or where the flavour cannot tell.
TDriverNotice LostDriverNotice(HANDLE device);

// Starts the helper for this user once the user has authenticated, and opens its device into
// handle (left as it was when any step fails). The status line that says how it went.
AnsiString StartHelperForUser(const AnsiString& imagePath, HANDLE& handle);
