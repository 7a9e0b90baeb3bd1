// The fast readings of the compare kinds against the plain byte-by-byte readings they stand
// for: grouped numbers read eight bytes at a time, texts compared a word at a time. Long
// shared prefixes, every length up to past a word pair, stray bytes at every position and
// bytes after an embedded terminator must all give what the plain reading gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "program/components/NumberTexts.h"
#include "program/components/RowCompare.h"

namespace {

// atol of the text less its blanks, up to its first terminator, keeping the low 32 bits.
LONG PlainGroupedReading(const AnsiString& text)
{
    std::string kept;
    for (const char c : std::string(text.c_str()))
        if (c != ' ') kept += c;
    const long long value = std::strtoll(kept.c_str(), nullptr, 10);
    return static_cast<LONG>(static_cast<uint32_t>(static_cast<unsigned long long>(value)));
}

// The text kind as written out: byte by byte up to the first terminator, a to z upper-cased.
int PlainCaselessCompare(const AnsiString& a, const AnsiString& b)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a.c_str());
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b.c_str());
    auto upper = [](unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : int{c}; };
    for (;; ++p, ++q) {
        const int ca = upper(*p);
        const int cb = upper(*q);
        if (ca != cb || ca == 0) return ca - cb;
    }
}

TEST(GroupedReading, FormattedTextsOfEveryLengthReadBack)
{
    // Every length FormatGroupedNumber makes, and the wrap of values past 31 bits.
    std::vector<DWORD> values = {1,       9,           10,          99,         100,    999,
                                 1000,    9999,        10000,       99999,      100000, 999999,
                                 1000000, 2147483647u, 2147483648u, 4294967295u};
    for (uint64_t v = 0; v <= 0xFFFFFFFFull; v += 104729) values.push_back(static_cast<DWORD>(v));
    for (const DWORD v : values) {
        const AnsiString text = FormatGroupedNumber(v);
        ASSERT_EQ(ParseGroupedNumber(text), static_cast<LONG>(v)) << '"' << text << '"';
    }
}

TEST(GroupedReading, TextsOutsideTheFormatReadAsTheyWouldByteByByte)
{
    std::vector<AnsiString> texts = {
        "",
        " ",
        "5",                       // no last blank
        " 123 ",                   // a blank in front
        "1 2 3 ",                  // groups of one digit
        "12  345 ",                // two blanks
        "1234 567 ",               // a group of four
        "-1 000 ",                 // a sign
        "+ 12 ",                   // a blank after the sign
        "\t1 000 ",                // other white space in front
        "1 000 000 000 000 000 ",  // longer than sixteen bytes
        "99 999 999 999 ",         // sixteen bytes, past 32 bits
        "1 000 x",
        AnsiString("12\0 345 ", 8),  // the text ends at its terminator
        AnsiString("\0 1 ", 4),
    };
    // A formatted text with one byte changed, at every position.
    const AnsiString formatted = FormatGroupedNumber(4123456789u);
    for (size_t at = 0; at < formatted.size(); ++at)
        for (const char stray : {'x', '\t', '-', '+', ' ', '7', ':', '\0', '\x80'}) {
            AnsiString changed = formatted;
            changed[at] = stray;
            texts.push_back(changed);
        }
    for (const AnsiString& text : texts)
        EXPECT_EQ(ParseGroupedNumber(text), PlainGroupedReading(text))
            << '"' << std::string(text.c_str()) << "\" of " << text.size() << " bytes";
}

TEST(CaselessCompare, WordAtATimeGivesTheByteDifference)
{
    // Texts sharing a prefix of every length up to past two words, then differing in case only,
    // in a byte, or in length; some carry a terminator inside.
    std::vector<AnsiString> texts;
    const std::string prefix = "/usr/lib/x86_64-linux-gnu/libXyz";
    for (size_t n = 0; n <= prefix.size(); ++n) {
        const std::string head = prefix.substr(0, n);
        for (const char* tail : {"", "a", "A", "b", "_", "\xe9", "abcdefghij", "ABCDEFGHIJ"})
            texts.push_back(head + tail);
        texts.push_back(head + std::string("\0zz", 3));
        texts.push_back(head + std::string("\0aa", 3));
    }
    std::mt19937 random(7);
    const char alphabet[] = {'a', 'A', 'z', 'Z', '_', '/', '0', '\xe9', '\0'};
    for (int i = 0; i < 200; ++i) {
        std::string t = prefix.substr(0, random() % prefix.size());
        for (int k = random() % 12; k > 0; --k) t += alphabet[random() % sizeof alphabet];
        texts.push_back(t);
    }
    for (const AnsiString& a : texts)
        for (const AnsiString& b : texts)
            ASSERT_EQ(CompareTexts(a, b, 0), PlainCaselessCompare(a, b))
                << '"' << std::string(a.c_str()) << "\" vs \"" << std::string(b.c_str()) << '"';
}

}  // namespace
