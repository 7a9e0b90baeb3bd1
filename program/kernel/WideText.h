// UTF-16 texts from the system (object names) as AnsiStrings: the system's ANSI code page on
// Windows, UTF-8 on Linux.
#pragma once

#include <cstddef>

#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"

// The first units code units of text; a surrogate without its partner (a name cut in the
// middle of a pair) becomes U+FFFD.
AnsiString WideToAnsi(const WCHAR* text, size_t units);
