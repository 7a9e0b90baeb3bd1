// The error of a failed visible operation (terminating a process): the leading text, then the
// last error code and the system's text for it, raised as an Exception.
#pragma once

#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"

// The system's text for an error code, as the system returns it (with its trailing line break).
AnsiString SystemErrorText(DWORD code);
// The same text for one line: without its trailing line break and full stop ("error N" when
// the system has none).
AnsiString ShortSystemErrorText(DWORD code);

// Reads GetLastError first, then raises leadingText + "\n\nGetLastError returns: " + code +
// ", " + SystemErrorText(code).
[[noreturn]] void ThrowLastError(const AnsiString& leadingText);
