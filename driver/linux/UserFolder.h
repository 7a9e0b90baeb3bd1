// The folder of a helper started for one user: RUN_ROOT/users/UID. It belongs to that user and
// nobody else may enter it; the folders above it belong to root, who alone may change them, and
// everyone may pass through them. The socket inside is therefore reachable by that user and
// root only, whatever its own mode.
#pragma once

#include <sys/types.h>

#include <string>

// Creates the folders where they are missing and mends their owners and modes where an earlier
// run left them otherwise. The socket path inside the user's folder, or empty with the reason.
std::string PrepareUserDeviceFolder(const std::string& runRoot, uid_t uid, std::string& reason);

// The user's folder once its helper has stopped (left in place when the user put files there).
void RemoveUserDeviceFolder(const std::string& socketPath);
