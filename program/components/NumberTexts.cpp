#include "program/components/NumberTexts.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>

AnsiString FormatGroupedNumber(DWORD Value)
{
    AnsiString text;
    char group[8];
    while (Value != 0) {
        const unsigned g = Value % 1000;
        Value /= 1000;
        std::snprintf(group, sizeof group, Value != 0 ? "%03u " : "%u ", g);
        text = group + text;
    }
    return text;
}

AnsiString FormatHex32(DWORD Value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%.8x", static_cast<unsigned>(Value));
    return text;
}

AnsiString FormatAddress(DWORD_PTR Value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*" PRIxPTR, static_cast<int>(sizeof(DWORD_PTR) * 2),
                  static_cast<uintptr_t>(Value));
    return text;
}

LONG ReadDecimal32(const char* Text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(Text);
    while (std::isspace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    // Unsigned arithmetic wraps, which is exactly the keeping of the low 32 bits.
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + static_cast<uint32_t>(*p - '0');
    if (negative)
        value = 0u - value;
    return static_cast<LONG>(value);
}

LONG ParseGroupedNumber(const AnsiString& Text)
{
    AnsiString digits;
    digits.reserve(Text.size());
    for (char c : Text)
        if (c != ' ')
            digits += c;
    return ReadDecimal32(digits.c_str());
}
