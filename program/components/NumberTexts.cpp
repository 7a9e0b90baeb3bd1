#include "program/components/NumberTexts.h"

#include <cstdio>
#include <cstring>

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

namespace {
// atol's reading on a 32-bit long. With SkipBlanks, every blank is dropped first, wherever it
// stands, without copying the text: blanks join the leading white space, may follow the sign
// and may stand between digits.
template <bool SkipBlanks>
LONG ReadDecimal(const char* Text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(Text);
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
        while (SkipBlanks && *p == ' ') ++p;
    }
    // Without a branch per byte on digit or blank: a sort reads these texts for every
    // comparison, and the digit groups of its texts differ in length, which no branch
    // predicts. Unsigned arithmetic wraps, which is exactly the keeping of the low 32 bits.
    uint32_t value = 0;
    for (;; ++p) {
        const uint32_t digit = static_cast<uint32_t>(*p) - '0';
        const uint32_t isDigit = digit < 10u;
        if (!isDigit && !(SkipBlanks && *p == ' ')) break;
        value = value * (1u + 9u * isDigit) + (digit & (0u - isDigit));
    }
    if (negative) value = 0u - value;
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

namespace {
// FormatGroupedNumber's own texts, read eight bytes at a time: a sort reads them on every
// comparison. Such a text is one to three digits, then groups of a blank and three digits,
// then one blank; at most 16 bytes. Without its last blank and right-aligned in 16 bytes whose
// free front is taken from the pattern " 000 000 000 000", it is four groups " ddd", two to a
// word. The words are read whole only where the text has the bytes, so no byte past it is
// touched. Little-endian byte order is assumed (both flavours run on x86).
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr bool kWordReading = true;
#else
constexpr bool kWordReading = false;
#endif

constexpr uint64_t kGroupPattern = 0x3030302030303020ULL;  // " 000 000", first byte lowest

uint64_t Load8(const unsigned char* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

uint64_t Load4(const unsigned char* p)
{
    uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The first m bytes of p (1 to 8) in the low bytes of a word, reading only those bytes: two
// overlapping loads, or three single bytes.
uint64_t LoadFirst(const unsigned char* p, size_t m)
{
    if (m >= 4) return Load4(p) | (Load4(p + m - 4) << (8 * (m - 4)));
    return uint64_t{p[0]} | (uint64_t{p[m / 2]} << (8 * (m / 2))) |
           (uint64_t{p[m - 1]} << (8 * (m - 1)));
}

// w moved up by the given number of bytes (0 to 8; 8 gives 0).
uint64_t ShiftUpBytes(uint64_t w, size_t bytes)
{
    const unsigned bits = static_cast<unsigned>(8 * bytes);
    return (w << (bits / 2)) << (bits - bits / 2);
}

// w with its low bytes (0 to 8) taken from the pattern.
uint64_t PadLow(uint64_t w, size_t bytes)
{
    return ShiftUpBytes(w, bytes) | (kGroupPattern & ~ShiftUpBytes(~0ULL, bytes));
}

// A word xor the pattern holds 0 for each blank and the value of each digit; anything else
// gives a byte above 9.
bool AllDigitsOrGroupBlanks(uint64_t v)
{
    return ((v | (v + 0x7676767676767676ULL)) & 0x8080808080808080ULL) == 0;
}

// The two groups of such a word, " abc def" less the pattern, as abc * 1000 + def.
uint32_t TwoGroups(uint64_t v)
{
    const uint64_t pairs = (v * 10 + (v >> 8)) & 0x00FF00FF00FF00FFULL;
    const uint64_t groups = (pairs * 100 + (pairs >> 16)) & 0x0000FFFF0000FFFFULL;
    return static_cast<uint32_t>(groups) * 1000u + static_cast<uint32_t>(groups >> 32);
}

// The value of a text in FormatGroupedNumber's form, or false for any other text.
bool ReadFormattedGroups(const AnsiString& text, uint32_t& value)
{
    const size_t n = text.size();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
    if (!kWordReading || n < 2 || n > 16 || p[n - 1] != ' ') return false;
    const size_t m = n - 1;  // the bytes before the last blank
    uint64_t low, high;
    if (m >= 8) {
        high = Load8(p + m - 8);
        low = PadLow(Load8(p), 16 - m);
    } else {
        high = PadLow(LoadFirst(p, m), 8 - m);
        low = kGroupPattern;
    }
    low ^= kGroupPattern;
    high ^= kGroupPattern;
    if (!AllDigitsOrGroupBlanks(low) || !AllDigitsOrGroupBlanks(high)) return false;
    // Unsigned arithmetic wraps: the low 32 bits, as atol keeps them.
    value = TwoGroups(low) * 1000000u + TwoGroups(high);
    return true;
}
}  // namespace

LONG ParseGroupedNumber(const AnsiString& Text)
{
    uint32_t value;
    if (ReadFormattedGroups(Text, value)) return static_cast<LONG>(value);
    return ReadDecimal<true>(Text.c_str());
}
