#include "platform/rtl/SysUtils.h"

AnsiString AnsiLowerCase(const AnsiString& text)
{
    AnsiString result(text);
    for (char& c : result)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return result;
}

AnsiString AnsiUpperCase(const AnsiString& text)
{
    AnsiString result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return result;
}

AnsiString IntToStr(long long value)
{
    return std::to_string(value);
}
