// The ANSI case mapping of the NT flavour: the system's own, in its ANSI code page, so that the
// letters beyond A to Z fold as they do in every other program on the machine.
#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"

AnsiString AnsiLowerCase(const AnsiString& text)
{
    AnsiString result(text);
    if (!result.empty()) CharLowerBuffA(&result[0], static_cast<DWORD>(result.size()));
    return result;
}

AnsiString AnsiUpperCase(const AnsiString& text)
{
    AnsiString result(text);
    if (!result.empty()) CharUpperBuffA(&result[0], static_cast<DWORD>(result.size()));
    return result;
}
