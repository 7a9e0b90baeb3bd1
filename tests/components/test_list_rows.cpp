// The list-row helpers: number texts, their reading back, the compare kinds and adding rows.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/ListView.h"
#include "program/components/ListRows.h"

namespace {

// Reduces a comparison result to -1, 0 or 1. The compare functions promise only a sign in most
// kinds, and a difference such as 7 becomes 1.
int SignOf(int v)
{
    return (v > 0) - (v < 0);
}

TEST(NumberTexts, GroupedNumbersEndEveryGroupWithABlank)
{
    const struct {
        DWORD Value;
        const char* Text;
    } cases[] = {
        {0, ""},
        {5, "5 "},
        {999, "999 "},
        {1000, "1 000 "},
        {1001, "1 001 "},
        {1234567, "1 234 567 "},
        {4294967295u, "4 294 967 295 "},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatGroupedNumber(c.Value), c.Text) << c.Value;
    EXPECT_EQ(FormatGroupedNumber(4294967295u).size(), 14u);
}

TEST(NumberTexts, ParseGroupedNumberReadsLikeAtolWithoutBlanks)
{
    // Blanks are removed first, so "  -12 3" is read as "-123". Reading then stops at the first
    // character that is not a digit, as in "+7x9". A tab is not removed: in front it is skipped as
    // white space, but inside "12\t3" it ends the number. 4294967295 has all 32 bits set and so
    // reads as -1.
    const struct {
        const char* Text;
        LONG Value;
    } cases[] = {
        {"", 0},
        {"1 000 ", 1000},
        {"2 147 483 647 ", 2147483647},
        {"4 294 967 295 ", -1},  // only the low 32 bits survive
        {"  -12 3", -123},
        {"+7x9", 7},
        {"abc", 0},
        {"\t42", 42},
        {"12\t3", 12},  // only the blank itself is dropped
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseGroupedNumber(c.Text), c.Value) << '"' << c.Text << '"';
}

TEST(NumberTexts, GroupedNumbersRoundTrip)
{
    // The values stay within 2147483647, as larger ones come back negative.
    for (DWORD v : {1u, 9u, 10u, 999u, 1000u, 65535u, 1000000u, 123456789u, 2147483647u})
        EXPECT_EQ(ParseGroupedNumber(FormatGroupedNumber(v)), static_cast<LONG>(v)) << v;
    // Starts at 0, whose empty text must read back as 0. ASSERT stops at the first mismatch, where
    // EXPECT could print thousands.
    for (DWORD v = 0; v < 5000000; v += 997)
        ASSERT_EQ(ParseGroupedNumber(FormatGroupedNumber(v)), static_cast<LONG>(v)) << v;
}

TEST(NumberTexts, HexAndAddressTexts)
{
    // Eight lower-case digits, padded with zeros; a negative value shows its two's complement, so
    // -2 ends in "fe".
    EXPECT_EQ(FormatHex32(0), "0x00000000");
    EXPECT_EQ(FormatHex32(0xFFFFFFFFu), "0xffffffff");
    EXPECT_EQ(FormatHex32(static_cast<DWORD>(-2)), "0xfffffffe");
    EXPECT_EQ(FormatHex32(0xABC), "0x00000abc");

    // An address has as many digits as the pointer size needs: sixteen on a 64-bit build, eight
    // otherwise.
    if (sizeof(DWORD_PTR) == 8) {
        EXPECT_EQ(FormatAddress(0), "0x0000000000000000");
        EXPECT_EQ(FormatAddress(static_cast<DWORD_PTR>(0x7f12ab34cd00ULL)), "0x00007f12ab34cd00");
        EXPECT_EQ(FormatAddress(static_cast<DWORD_PTR>(~0ULL)), "0xffffffffffffffff");
    } else {
        EXPECT_EQ(FormatAddress(0xABC), "0x00000abc");
    }
}

// One pair of texts with its compare kind. Both tables using it also check the pair swapped, so
// each pair is listed in one direction only.
struct TCompareCase {
    const char* A;
    const char* B;
    int Kind;
    int Expected;  // sign of the result
};

TEST(CompareTexts, EveryKindOrdersItsTexts)
{
    // The "_" rows fix the direction of the case mapping: '_' is 0x5F, above 'A' (0x41) but below
    // 'a' (0x61), so it sorts after both only if letters are raised to upper case. The 64-bit rows
    // would come out wrong if just the low 32 bits were compared: 0x0000000100000000 would count
    // as 0.
    const TCompareCase cases[] = {
        // 0: text without regard to case (A to Z only)
        {"abc", "ABC", 0, 0},
        {"ab", "abc", 0, -1},
        {"", "a", 0, -1},
        {"", "", 0, 0},
        {"_", "A", 0, 1},
        {"_", "a", 0, 1},
        {"libc.so.6", "LIBC.SO.7", 0, -1},
        {"\xe9", "e", 0, 1},  // bytes above 127 count as unsigned and are not case-mapped
        // 1: decimal numbers
        {"10", "9", 1, 1},
        {"-1", "0", 1, -1},
        {"42", "42", 1, 0},
        {"", "0", 1, 0},
        {"  7", "7", 1, 0},
        // 2: "0x" and hexadecimal digits, unsigned
        {"0x80000000", "0x7fffffff", 2, 1},
        {"0x00000010", "0x0000000f", 2, 1},
        {"0xFF", "0xff", 2, 0},
        {"0x00007f0000000000", "0x00007effffffffff", 2, 1},  // 64-bit addresses
        {"0xffffffff00000000", "0x00000000ffffffff", 2, 1},
        {"0x0000000100000000", "0xffffffff", 2, 1},
        // 3: grouped decimal numbers
        {"1 000 ", "999 ", 3, 1},
        {"", "1 ", 3, -1},
        {"2 147 483 647 ", "2 147 483 646 ", 3, 1},
        {"4 294 967 295 ", "1 ", 3, -1},  // reads as -1
        // 4: hexadecimal digits without prefix
        {"FF", "100", 4, -1},
        {"abc", "ABC", 4, 0},
        {"  1F", "1e", 4, 1},
        {"00007F0000000000", "00007EFFFFFFFFFF", 4, 1},
        // 5: selector:offset
        {"0008:00001000", "0008:00002000", 5, -1},
        {"0008:00001000", "0007:FFFFFFFF", 5, 1},
        {"0010:0000000000401000", "0010:0000000000401000", 5, 0},
        {"0010:FFFFFFFF80001000", "0010:00000000FFFFFFFF", 5, 1},
        // outside 0 to 5: as text
        {"abc", "ABD", 6, -1},
        {"B", "a", 255, 1},
    };
    for (const TCompareCase& c : cases) {
        const CompareKind kind = static_cast<CompareKind>(c.Kind);
        EXPECT_EQ(SignOf(CompareTexts(c.A, c.B, kind)), c.Expected)
            << '"' << c.A << "\" vs \"" << c.B << "\" kind " << c.Kind;
        // Swapping the texts must turn the sign round, and equal must stay equal; a sort relies on
        // this.
        EXPECT_EQ(SignOf(CompareTexts(c.B, c.A, kind)), -c.Expected)
            << '"' << c.B << "\" vs \"" << c.A << "\" kind " << c.Kind;
    }
}

TEST(CompareTexts, TextKindReturnsTheByteDifference)
{
    // The result is the difference of the first differing bytes after mapping to upper case, here
    // -2.
    EXPECT_EQ(CompareTexts("a", "c", 0), 'A' - 'C');
    // The end of the shorter text counts as a zero byte, so what remains is 'B' itself.
    EXPECT_EQ(CompareTexts("ab", "a", 0), 'B');
}

TEST(CompareTexts, DecimalKindWrapsAsA32BitDifference)
{
    EXPECT_EQ(CompareTexts("10", "3", 1), 7);
    // 2147483647 - (-1) is 2147483648, one more than an int can hold, and comes out as the lowest
    // int.
    EXPECT_EQ(CompareTexts("2147483647", "-1", 1), static_cast<int>(0x80000000u));
}

// Texts that are not of a hexadecimal kind's form compare as equal among themselves and sort
// after every text that is.
TEST(CompareTexts, TextsNotOfTheHexKindsFormSortLast)
{
    // The first row sets a stray text against the largest 64-bit value and still expects it last.
    // An empty text is not of the form either, unlike in the decimal kinds, where it reads as 0.
    // Kind 5 needs digits on both sides of the colon.
    const TCompareCase cases[] = {
        {"<unknown>", "0xffffffffffffffff", 2, 1},
        {"ff", "0x00000000", 2, 1},  // no "0x"
        {"0x", "0x0", 2, 1},         // "0x" without digits
        {"<unknown>", "", 2, 0},
        {"", "0", 4, 1},
        {"zz", "FFFFFFFF", 4, 1},
        {"zz", "", 4, 0},
        {"0008", "0008:0000", 5, 1},  // no colon and second number
        {"0008:", "FFFF:FFFF", 5, 1},
        {":1", "0:0", 5, 1},
        {"0008", "x", 5, 0},
    };
    for (const TCompareCase& c : cases) {
        const CompareKind kind = static_cast<CompareKind>(c.Kind);
        EXPECT_EQ(SignOf(CompareTexts(c.A, c.B, kind)), c.Expected)
            << '"' << c.A << "\" vs \"" << c.B << "\" kind " << c.Kind;
        EXPECT_EQ(SignOf(CompareTexts(c.B, c.A, kind)), -c.Expected)
            << '"' << c.B << "\" vs \"" << c.A << "\" kind " << c.Kind;
    }
}

class ListRows : public ::testing::Test {
protected:
    // Has no owner and needs no form; gtest builds the fixture anew for each test, so each starts
    // with an empty list.
    TListView List{nullptr};
};

TEST_F(ListRows, AddColumnSetsWidthCaptionAndAlignment)
{
    AddColumn(&List, "Name", 120, taLeftJustify);
    TListColumn* size = AddColumn(&List, "Size", 80, taRightJustify);
    ASSERT_EQ(List.Columns().Count(), 2);
    // The returned pointer is the column in the list itself, so it can be adjusted after the call.
    EXPECT_EQ(List.Columns()[1], size);
    EXPECT_EQ(size->Caption(), "Size");
    EXPECT_EQ(size->Width(), 80);
    EXPECT_EQ(size->Alignment(), taRightJustify);
    EXPECT_EQ(List.Columns()[0]->Caption(), "Name");
}

TEST_F(ListRows, EveryAddRowVariantAppendsItsTextsInOrder)
{
    int data[6];
    TListItem* rows[] = {
        AddRow(&List, "r0", 0, &data[0]),
        AddRow(&List, "r1", "a", 1, &data[1]),
        AddRow(&List, "r2", "a", "b", 2, &data[2]),
        AddRow(&List, "r3", "a", "b", "c", 3, &data[3]),
        AddRow(&List, "r4", "a", "b", "c", "d", 4, &data[4]),
        AddRow(&List, "r5", "a", "b", "c", "d", "e", 5, &data[5]),
    };
    const char* texts[] = {"a", "b", "c", "d", "e"};
    ASSERT_EQ(List.Items().Count(), 6);
    for (int n = 0; n < 6; ++n) {
        TListItem* row = rows[n];
        EXPECT_EQ(List.Items()[n], row);
        EXPECT_EQ(row->Caption(), "r" + std::to_string(n));
        EXPECT_EQ(row->ImageIndex(), n);
        EXPECT_EQ(row->Data(), &data[n]);
        ASSERT_EQ(row->SubItems().Count(), n);
        for (int k = 0; k < n; ++k) EXPECT_EQ(row->SubItems()[k], texts[k]);
    }
    EXPECT_EQ(AddRow(&List, "none", "x", -1, nullptr)->Data(), nullptr);
}

TEST_F(ListRows, CompareListItemsReadsTheColumnsTexts)
{
    // The texts are chosen so that the kinds disagree: 1 000 is above 999 as a number, but '1'
    // sorts before '9' as text. In the second sub-items 0x10 is 16 and 0x9 is 9.
    TListItem* a = AddRow(&List, "b", "1 000 ", "0x10", 0, nullptr);
    TListItem* b = AddRow(&List, "A", "999 ", "0x9", 0, nullptr);
    EXPECT_GT(CompareListItems(a, b, 0, 0), 0);   // captions
    EXPECT_GT(CompareListItems(a, b, -3, 0), 0);  // anything up to 0 means the captions
    EXPECT_GT(CompareListItems(a, b, 1, 3), 0);
    EXPECT_LT(CompareListItems(a, b, 1, 0), 0);  // the same texts, read as text
    EXPECT_GT(CompareListItems(a, b, 2, 2), 0);  // the second sub-items
    // Column 0 is the caption and column n is sub-item n - 1. These rows have two sub-items, so
    // column 3 is out of range and throws.
    EXPECT_THROW(CompareListItems(a, b, 3, 0), std::out_of_range);
}

// The column-click sort of the pages: an address column with a stray text.
TEST_F(ListRows, SortingByAColumnGivesOneConsistentOrder)
{
    AddRow(&List, "c", "0x0000000000001000", 0, nullptr);
    AddRow(&List, "a", "<unknown>", 0, nullptr);
    AddRow(&List, "d", "0x00007f0000000000", 0, nullptr);
    AddRow(&List, "b", "0x0000000000000010", 0, nullptr);
    List.CustomSort([](TListItem* x, TListItem* y, LPARAM) { return CompareListItems(x, y, 1, 2); },
                    0);
    std::string order;
    for (int i = 0; i < List.Items().Count(); ++i) order += List.Items()[i]->Caption();
    EXPECT_EQ(order, "bcda");
}

}  // namespace
