// The helper's device on Linux: "\\.\Global\NAME" or "\\.\NAME" is the Unix socket NAME in the
// device folder under the run root, which the helper creates owner-only. Opening it connects
// and waits for the helper's greeting (it serves one client at a time and checks the peer);
// DeviceIoControl sends one framed request and waits for its reply.
//
// CreateFileA hands the device paths to OpenDevice (DeviceOpen.h), defined here.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/Win32.h"
#include "platform/linux/DeviceOpen.h"

namespace vlinux {

// The machine-wide run folder: services and devices live below it. "/run/vantorel" unless a
// test points it elsewhere.
void SetRunRoot(const std::string& root);
const std::string& RunRoot();

// Points the run root at a folder for as long as it lives, and puts the one before back: a test
// that moves it leaves the process as it found it.
class ScopedRunRoot {
public:
    explicit ScopedRunRoot(const std::string& root) : previous_(RunRoot()) { SetRunRoot(root); }
    ~ScopedRunRoot() { SetRunRoot(previous_); }
    ScopedRunRoot(const ScopedRunRoot&) = delete;
    ScopedRunRoot& operator=(const ScopedRunRoot&) = delete;

private:
    std::string previous_;
};

std::string DeviceFolder();                             // RunRoot() + "/devices"
std::string DeviceSocketPath(const std::string& name);  // DeviceFolder() + "/" + name
// The device of a helper started for the user uid: RunRoot() + "/users/UID/" + name. A user
// other than root opens that one first.
std::string UserDeviceSocketPath(const std::string& name, uid_t uid);

// The device name a CreateFileA device path names (empty when the name is not one a device can
// have).
std::string DeviceNameOfPath(const char* path);

// OpenDevice (DeviceOpen.h) opens the device: the handle, or INVALID_HANDLE_VALUE with the last
// error: ERROR_FILE_NOT_FOUND (no such device, or no helper serving it),
// ERROR_SHARING_VIOLATION (another client holds it), ERROR_ACCESS_DENIED (the helper refused
// this user).

// The status of the last DeviceIoControl reply on this thread (the helper's own status, before
// it became a last-error code).
NTSTATUS LastDeviceStatus();

// Whether the helper behind an open device has gone: it closed its end (it ended, or was
// stopped by someone else) or the stream broke. A glance: nothing is sent or read.
bool DeviceLost(HANDLE device);

// The last-error code for a helper status.
DWORD DeviceStatusToError(NTSTATUS status);

}  // namespace vlinux
