// Control of the helper driver Kvo: the service operations, the device path, and the install
// and removal sequences the main window runs in its constructor and destructor. Every step
// fails silently; the outcome is only whether the device handle is valid.
#pragma once

#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"

// The service, display and device base name, and the driver's file name.
extern const char* const kDriverServiceName;  // "Kvo"
extern const char* const kDriverFileName;     // "Kvo.sys"

// Each operation opens and closes its own service handle; the manager is the caller's.
bool CreateDriverService(SC_HANDLE manager, const AnsiString& name, const AnsiString& imagePath);
// True also when the service was already running.
bool StartDriverService(SC_HANDLE manager, const AnsiString& name);
bool StopDriverService(SC_HANDLE manager, const AnsiString& name);
bool DeleteDriverService(SC_HANDLE manager, const AnsiString& name);

// "\\.\NAME" below major version 5, "\\.\Global\NAME" from 5 on (the low byte of GetVersion()).
AnsiString DriverDevicePath(const AnsiString& name);
// The device opened for reading and writing, exclusively; INVALID_HANDLE_VALUE on failure.
HANDLE OpenDriverDevice(const AnsiString& name);

// The driver file beside the program: the folder of programFile, with its trailing separator,
// followed by "Kvo.sys".
AnsiString DriverImagePath(const AnsiString& programFile);
// The helper's file for the program's file: beside it (DriverImagePath), or where the flavour's
// package puts it (each OS's form is in linux/ or nt/).
AnsiString InstalledDriverPath(const AnsiString& programFile);
// The helper's file for this program (InstalledDriverPath of its own file).
AnsiString OwnDriverPath();

// Removes a service left behind, creates, starts and opens the driver. The handle output is
// left as it was when the manager cannot be opened; error gets the last error. Always 0.
int InstallAndOpenDriver(const AnsiString& name, const AnsiString& imagePath, HANDLE& handle,
                         DWORD& error);
// Stops the service and, only if that worked, deletes it, when this process started it (a
// helper that another viewer started is left to that viewer). True when both succeeded.
bool RemoveDriverService(const AnsiString& name);
