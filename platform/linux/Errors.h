// The last error of the calling thread and the system's texts for error codes: GetLastError,
// SetLastError and FormatMessageA of Win32.h, over the errno values they stand for.
#pragma once

#include "platform/Win32.h"
