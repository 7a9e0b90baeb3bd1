#include "platform/rtl/FormatText.h"

#include <cstdarg>
#include <cstdio>

AnsiString FormatText(const char* format, ...)
{
    char small[64];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    if (length < 0) return AnsiString();
    if (static_cast<size_t>(length) < sizeof small)
        return AnsiString(small, static_cast<size_t>(length));

    AnsiString text(static_cast<size_t>(length) + 1, '\0');
    va_start(arguments, format);
    std::vsnprintf(&text[0], text.size(), format, arguments);
    va_end(arguments);
    text.resize(static_cast<size_t>(length));
    return text;
}
