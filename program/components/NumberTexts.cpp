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
// atol's reading on a 32-bit long, skipping the characters the predicate names wherever they
// stand (ParseGroupedNumber drops its blanks this way without copying the text).
template <class TSkip>
LONG ReadDecimal(const char* Text, TSkip skip)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(Text);
    auto next = [&] {
        while (skip(*p))
            ++p;
    };
    next();
    while (IsCSpace(*p)) {
        ++p;
        next();
    }
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
        next();
    }
    // Unsigned arithmetic wraps, which is exactly the keeping of the low 32 bits.
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; next())
        value = value * 10u + static_cast<uint32_t>(*p++ - '0');
    if (negative)
        value = 0u - value;
    return static_cast<LONG>(value);
}
}  // namespace

LONG ReadDecimal32(const char* Text)
{
    return ReadDecimal(Text, [](unsigned char) { return false; });
}

LONG ParseGroupedNumber(const AnsiString& Text)
{
    return ReadDecimal(Text.c_str(), [](unsigned char c) { return c == ' '; });
}
