#include "program/components/NumberTexts.h"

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

namespace {
// atol's reading on a 32-bit long. With SkipBlanks, every blank is dropped first, wherever it
// stands, without copying the text: blanks join the leading white space, may follow the sign
// and may stand between digits.
template <bool SkipBlanks>
LONG ReadDecimal(const char* Text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(Text);
    while (IsCSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
        while (SkipBlanks && *p == ' ')
            ++p;
    }
    // Without a branch per byte on digit or blank: a sort reads these texts for every
    // comparison, and the digit groups of its texts differ in length, which no branch
    // predicts. Unsigned arithmetic wraps, which is exactly the keeping of the low 32 bits.
    uint32_t value = 0;
    for (;; ++p) {
        const uint32_t digit = static_cast<uint32_t>(*p) - '0';
        const uint32_t isDigit = digit < 10u;
        if (!isDigit && !(SkipBlanks && *p == ' '))
            break;
        value = value * (1u + 9u * isDigit) + (digit & (0u - isDigit));
    }
    if (negative)
        value = 0u - value;
    return static_cast<LONG>(value);
}
}  // namespace

LONG ReadDecimal32(const char* Text)
{
    return ReadDecimal<false>(Text);
}

LONG ParseGroupedNumber(const char* Text)
{
    return ReadDecimal<true>(Text);
}

LONG ParseGroupedNumber(const AnsiString& Text)
{
    return ReadDecimal<true>(Text.c_str());
}
