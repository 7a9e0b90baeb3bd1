// A list of texts kept in one block gives back exactly the strings it was given: empty ones,
// ones with NULs or line breaks inside, in order, none merged with its neighbour.
#include <gtest/gtest.h>

#include "platform/rtl/PackedStrings.h"

TEST(PackedStrings, GivesBackEachStringWhole)
{
    const std::vector<std::vector<AnsiString>> cases = {
        {},
        {""},
        {"A=1"},
        {"A=1", "", "B=2"},
        {"", ""},
        {"x\r\nSPOOFED=1", "PATH=/bin"},
        {std::string("NUL\0INSIDE", 10), "LAST="},
    };
    for (const auto& strings : cases) {
        const TPackedStrings packed(strings);
        ASSERT_EQ(packed.Count(), strings.size());
        EXPECT_EQ(packed.Empty(), strings.empty());
        for (size_t i = 0; i < strings.size(); ++i) EXPECT_EQ(packed[i], strings[i]);
        EXPECT_EQ(packed.Strings(), strings);
        EXPECT_TRUE(packed == strings);
        EXPECT_TRUE(packed == TPackedStrings(strings));
    }
}

TEST(PackedStrings, ListsThatShareTheirBytesButNotTheirStringsDiffer)
{
    const TPackedStrings ab{"ab"};
    const TPackedStrings aAndB{"a", "b"};
    EXPECT_FALSE(ab == aAndB);
    EXPECT_FALSE(aAndB == std::vector<AnsiString>({"ab"}));
    EXPECT_FALSE(aAndB == std::vector<AnsiString>({"a", "b", ""}));
    EXPECT_FALSE(TPackedStrings{} == TPackedStrings{""});
}
