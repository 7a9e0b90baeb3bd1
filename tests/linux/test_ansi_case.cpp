// The Linux flavour's case mapping folds A to Z only: texts are UTF-8 bytes, and folding any
// other byte would corrupt a character.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/SysUtils.h"

TEST(AnsiCase, FoldsAToZOnlyAndLeavesEveryOtherByte)
{
    struct Case {
        std::string text, lower, upper;
    } cases[] = {
        {"/usr/lib/LibZ.so.1", "/usr/lib/libz.so.1", "/USR/LIB/LIBZ.SO.1"},
        {"Caf\xC3\x89 caf\xC3\xA9", "caf\xC3\x89 caf\xC3\xA9", "CAF\xC3\x89 CAF\xC3\xA9"},
        {"\xC4\xE4\xDE\xFE", "\xC4\xE4\xDE\xFE", "\xC4\xE4\xDE\xFE"},
        {"@[`{", "@[`{", "@[`{"},  // the neighbours of the two alphabets
        {std::string("a\0B", 3), std::string("a\0b", 3), std::string("A\0B", 3)},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiLowerCase(c.text), c.lower) << c.text;
        EXPECT_EQ(AnsiUpperCase(c.text), c.upper) << c.text;
    }
}
