// The number texts that the list pages show, and the reading back of grouped numbers.
#pragma once

#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"

// Groups of three digits, each group followed by one blank: 1234 gives "1 234 ", 0 gives "".
AnsiString FormatGroupedNumber(DWORD Value);
// "0x" and exactly eight lower-case hexadecimal digits.
AnsiString FormatHex32(DWORD Value);
// Addresses: FormatAddress (platform/rtl/SysUtils.h).
static_assert(sizeof(DWORD_PTR) == sizeof(uintptr_t), "an address text has a digit pair per byte");
// Drops every blank, then reads a decimal number as the C library's atol does, keeping the low
// 32 bits: the text of FormatGroupedNumber(4294967295) gives -1.
LONG ParseGroupedNumber(const AnsiString& Text);
LONG ParseGroupedNumber(const char* Text);
// The C library's atol on a 32-bit long: leading white space, an optional sign, decimal digits
// up to the first other character; no digits give 0; only the low 32 bits are kept.
LONG ReadDecimal32(const char* Text);
// White space as the C locale's isspace sees it: blank, tab, line feed, vertical tab, form feed
// and carriage return.
inline bool IsCSpace(unsigned char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}
