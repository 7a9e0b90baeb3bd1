// The snapshot tool's output form: one record per line whatever its fields hold, and addresses
// as wide as the flavour's pointers.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/FixtureAddresses.h"
#include "tools/snapshot/SnapshotFormat.h"

TEST(SnapshotFormat, EscapesEverythingThatWouldBreakARecord)
{
    struct Case {
        std::string field, escaped;
    } cases[] = {
        {"plain text", "plain text"},
        {"a\tb", "a\\tb"},
        {"line\nbreak", "line\\nbreak"},
        {"cr\r\n", "cr\\r\\n"},
        {"host\\user", "host\\\\user"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"\x01\x1f\x7f", "\\x01\\x1f\\x7f"},
        {"\x1b[0m", "\\x1b[0m"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8 stays as it is
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EscapeField(c.field), c.escaped);

    std::ostringstream row;
    WriteRow(row, {"a\tb", "c\nd", ""});
    EXPECT_EQ(row.str(), "a\\tb\tc\\nd\t\n");
}

// Sixteen digits on 64-bit Linux, eight on 32-bit NT: the same addresses at either width.
TEST(SnapshotFormat, AddressesHaveTwoHexDigitsPerPointerByte)
{
    const bool wide = sizeof(DWORD_PTR) == 8;
    struct Case {
        DWORD_PTR address;
        const char *wideText, *narrowText;
    } cases[] = {
        {0, "0x0000000000000000", "0x00000000"},
        {0x7f12ab00, "0x000000007f12ab00", "0x7f12ab00"},
        {KernelAddress(0x81000000), "0xffffffff81000000", "0x81000000"},
        {~DWORD_PTR(0), "0xffffffffffffffff", "0xffffffff"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatAddress(c.address), wide ? c.wideText : c.narrowText);
    if (wide) {
        EXPECT_EQ(FormatAddress(static_cast<DWORD_PTR>(0x7f12ab000ull)), "0x00000007f12ab000");
    }
}
