#include "program/components/RowCompare.h"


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

int HexDigit(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One hexadecimal number as the C library's %x conversion reads it: leading white space, an
// optional sign, an optional 0x or 0X, then at least one digit. Digits beyond 64 bits keep the
// low 64 bits. Moves p past what it read; false when there was no digit.
bool ScanHex(const unsigned char*& p, uint64_t& value)
{
    const unsigned char* s = p;
    while (IsCSpace(*s))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') {
        negative = *s == '-';
        ++s;
    }
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && HexDigit(s[2]) >= 0)
        s += 2;
    if (HexDigit(*s) < 0)
        return false;
    value = 0;
    for (int d; (d = HexDigit(*s)) >= 0; ++s)
        value = (value << 4) | static_cast<uint64_t>(d);
    if (negative)
        value = 0 - value;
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
    if (!ra.Matches || !rb.Matches)
        return Sign(rb.Matches, ra.Matches);
    if (int c = CompareValues(ra.First, rb.First))
        return c;
    return CompareValues(ra.Second, rb.Second);
}

int UpperC(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
}

// Byte by byte, each byte upper-cased as in the C locale; the difference of the first pair of
// differing bytes, taken as unsigned. Equal bytes are skipped without case mapping, since
// sorted texts often share long prefixes (paths).
int CompareCaseless(const AnsiString& a, const AnsiString& b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a.c_str());
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b.c_str());
    for (;; ++p, ++q) {
        while (*p == *q && *p != 0)
            ++p, ++q;
        const int ca = UpperC(*p);
        const int cb = UpperC(*q);
        if (ca != cb || ca == 0)
            return ca - cb;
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
    if (Column <= 0)
        return CompareTexts(Item1->Caption(), Item2->Caption(), Kind);
    return CompareTexts(Item1->SubItems()[Column - 1], Item2->SubItems()[Column - 1], Kind);
}
