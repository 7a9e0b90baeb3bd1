// Comparing two list rows by the texts of one column, for the sorting by a column header.
#pragma once

#include <cstdint>

#include "platform/ui/ListView.h"
#include "platform/rtl/SysUtils.h"

// How the texts of a column compare:
//   0  any text, without regard to letter case (A to Z only)
//   1  decimal numbers, as the signed 32-bit difference of the two
//   2  "0x" and hexadecimal digits, as unsigned numbers
//   3  decimal numbers grouped by blanks (FormatGroupedNumber), as signed 32-bit numbers
//   4  hexadecimal digits without prefix, as unsigned numbers
//   5  selector:offset, two hexadecimal numbers, the first ones first
// The hexadecimal kinds read 64-bit values, so that pointer-wide addresses sort right. Any other
// value compares as kind 0.
using CompareKind = std::uint8_t;

// Above 0 when A sorts after B, below 0 when before, 0 when they are equal.
int CompareTexts(const AnsiString& A, const AnsiString& B, CompareKind Kind);
// The texts of one column of two rows: the captions for a column up to 0, else sub-item
// Column - 1 of each (which both rows must have: the string list raises its index error).
int CompareListItems(TListItem* Item1, TListItem* Item2, int Column, CompareKind Kind);
