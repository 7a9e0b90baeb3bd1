// The Linux handle table behind NtQuerySystemInformation (the machine's) and QueryProcessHandles
// (one process's, for the Handles tab): one entry per open descriptor, typed by what it refers
// to, carrying a reference (process and descriptor) that the helper's object-name request names;
// the machine's table also flags it inheritable when it is not close-on-exec, with its access.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/Win32.h"

namespace vlinux {

// The object type of a descriptor from its /proc/PID/fd target ("socket:[1]", "pipe:[2]",
// "anon_inode:[eventfd]", "/etc/passwd") and, when it could be read, the mode of what it opens.
BYTE LinuxObjectTypeOf(const std::string& target, bool haveMode, mode_t mode);

// The open flags from the text of /proc/PID/fdinfo/N ("flags:\t02100002", octal).
bool ParseFdInfoFlags(const std::string& text, unsigned& flags);

// The entries of one process under the proc root, in descriptor order; none when it has gone or
// its descriptors cannot be read. The flags and the access (from fdinfo, three calls more per
// descriptor) are read only withOpenFlags; without, both are 0.
std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> ReadProcessHandleEntries(const std::string& procRoot,
                                                                     ULONG pid, bool withOpenFlags);

}  // namespace vlinux
