#include "program/sysinfo/ThrowLastError.h"

AnsiString SystemErrorText(DWORD code)
{
    char buffer[1024] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code,
                                        LANG_USER_DEFAULT, buffer, 1023, nullptr);
    if (length == 0) return "Unknown error.\r\n";
    return AnsiString(buffer, length < 1023 ? length : 1023);
}

AnsiString ShortSystemErrorText(DWORD code)
{
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, text, sizeof text, nullptr);
    AnsiString result(text, length < sizeof text ? length : sizeof text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == '.' || result.back() == ' '))
        result.pop_back();
    return result.empty() ? "error " + IntToStr(static_cast<int>(code)) : result;
}

void ThrowLastError(const AnsiString& leadingText)
{
    // Read before the message is built, because later system calls could overwrite the thread's
    // last error.
    const DWORD code = GetLastError();
    throw Exception(leadingText + "\n\nGetLastError returns: " + IntToStr(code) + ", " +
                    SystemErrorText(code));
}
