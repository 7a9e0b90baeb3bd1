#include "platform/rtl/SysUtils.h"

#include <cinttypes>
#include <cstdio>

AnsiString IntToStr(long long value)
{
    return std::to_string(value);
}

AnsiString FormatAddress(uintptr_t Value)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%0*" PRIxPTR, static_cast<int>(sizeof Value * 2), Value);
    return text;
}
