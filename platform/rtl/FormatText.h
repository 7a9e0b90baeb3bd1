// printf-style formatting into an AnsiString.
#pragma once

#include "platform/rtl/SysUtils.h"

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
AnsiString
FormatText(const char* format, ...);
