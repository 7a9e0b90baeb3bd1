#include "program/components/RowCompare.h"

#include <array>
#include <cstring>

#include "program/components/NumberTexts.h"

namespace {
int Sign(bool greater, bool less)
{
    return greater ? 1 : (less ? -1 : 0);
}

template <class T>
int CompareValues(T a, T b)
{
    return Sign(a > b, a < b);
}

// The value of each byte as a hexadecimal digit, 16 for every other byte: one load per digit
// instead of three range tests.
constexpr std::array<uint8_t, 256> kHexDigits = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = 16;
    for (int d = 0; d < 10; ++d) t['0' + d] = static_cast<uint8_t>(d);
    for (int d = 0; d < 6; ++d) {
        t['a' + d] = static_cast<uint8_t>(10 + d);
        t['A' + d] = static_cast<uint8_t>(10 + d);
    }
    return t;
}();

bool IsHexDigit(unsigned char c)
{
    return kHexDigits[c] < 16;
}

// One hexadecimal number as the C library's %x conversion reads it: leading white space, an
// optional sign, an optional 0x or 0X, then at least one digit. Digits beyond 64 bits keep the
// low 64 bits. Moves p past what it read; false when there was no digit.
bool ScanHex(const unsigned char*& p, uint64_t& value)
{
    const unsigned char* s = p;
    while (IsCSpace(*s)) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && IsHexDigit(s[2])) s += 2;
    if (!IsHexDigit(*s)) return false;
    value = 0;
    for (unsigned d; (d = kHexDigits[*s]) < 16; ++s) value = (value << 4) | d;
    if (negative) value = 0 - value;
    p = s;
    return true;
}

// A text of a hexadecimal kind, read. Texts that are not of the kind's form compare as equal
// among themselves and sort after every text that is, so that a column with stray texts still
// sorts into one consistent order.
struct THexReading {
    bool Matches = false;
    uint64_t First = 0;
    uint64_t Second = 0;
};

THexReading ReadHexKind(const AnsiString& text, CompareKind kind)
{
    THexReading r;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.c_str());
    switch (kind) {
        case 2:  // "0x%x"
            if (p[0] == '0' && p[1] == 'x') {
                p += 2;
                r.Matches = ScanHex(p, r.First);
            }
            break;
        case 4:  // "%X"
            r.Matches = ScanHex(p, r.First);
            break;
        case 5:  // "%X:%X"; both numbers are needed
            if (ScanHex(p, r.First) && *p == ':') {
                ++p;
                r.Matches = ScanHex(p, r.Second);
            }
            break;
        default:
            break;
    }
    return r;
}

int CompareHexKind(const AnsiString& a, const AnsiString& b, CompareKind kind)
{
    const THexReading ra = ReadHexKind(a, kind);
    const THexReading rb = ReadHexKind(b, kind);
    if (!ra.Matches || !rb.Matches) return Sign(rb.Matches, ra.Matches);
    if (int c = CompareValues(ra.First, rb.First)) return c;
    return CompareValues(ra.Second, rb.Second);
}

int UpperC(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// Eight bytes of a text, in memory order.
uint64_t Word(const unsigned char* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

bool HasZeroByte(uint64_t w)
{
    return ((w - 0x0101010101010101ULL) & ~w & 0x8080808080808080ULL) != 0;
}

// Byte by byte, each byte upper-cased as in the C locale; the difference of the first pair of
// differing bytes, taken as unsigned. Equal bytes need no case mapping, and sorted texts often
// share long prefixes (paths), so equal stretches are skipped eight bytes at a time, within
// both texts and never past a terminator that both share.
int CompareCaseless(const AnsiString& a, const AnsiString& b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a.c_str());
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b.c_str());
    // Up to here both texts have bytes; the shorter one's terminator lies at the end.
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    size_t i = 0;
    for (;; ++i) {
        while (i + 8 <= n) {
            const uint64_t w = Word(p + i);
            if (w != Word(q + i) || HasZeroByte(w)) break;
            i += 8;
        }
        if (p[i] == q[i]) {
            if (p[i] == 0) return 0;
            continue;
        }
        const int ca = UpperC(p[i]);
        const int cb = UpperC(q[i]);
        if (ca != cb) return ca - cb;
    }
}
}  // namespace

int CompareTexts(const AnsiString& A, const AnsiString& B, CompareKind Kind)
{
    switch (Kind) {
        case 1: {
            const uint32_t difference = static_cast<uint32_t>(ReadDecimal32(A.c_str())) -
                                        static_cast<uint32_t>(ReadDecimal32(B.c_str()));
            return static_cast<int32_t>(difference);
        }
        case 2:
        case 4:
        case 5:
            return CompareHexKind(A, B, Kind);
        case 3:
            return CompareValues(ParseGroupedNumber(A), ParseGroupedNumber(B));
        default:
            return CompareCaseless(A, B);
    }
}

int CompareListItems(TListItem* Item1, TListItem* Item2, int Column, CompareKind Kind)
{
    if (Column <= 0) return CompareTexts(Item1->Caption(), Item2->Caption(), Kind);
    return CompareTexts(Item1->SubItems()[Column - 1], Item2->SubItems()[Column - 1], Kind);
}
