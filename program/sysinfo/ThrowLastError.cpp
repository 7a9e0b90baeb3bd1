#include "program/sysinfo/ThrowLastError.h"

AnsiString SystemErrorText(DWORD code)
{
    char buffer[1024] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code,
                                        LANG_USER_DEFAULT, buffer, 1023, nullptr);
    if (length == 0) return "Unknown error.\r\n";
    return AnsiString(buffer, length < 1023 ? length : 1023);
}

void ThrowLastError(const AnsiString& leadingText)
{
    const DWORD code = GetLastError();
    throw Exception(leadingText + "\n\nGetLastError returns: " + IntToStr(code) + ", " +
                    SystemErrorText(code));
}
