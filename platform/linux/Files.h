// Files through handles and the program's own paths: CreateFileA, GetFileSize, ReadFile,
// GetWindowsDirectoryA and GetModuleFileNameA of Win32.h.
#pragma once

#include "platform/Win32.h"
