// WideCharToMultiByte of the Linux flavour: UTF-16 to UTF-8, with the sizes and failures that
// its callers rely on.
#include <gtest/gtest.h>

#include <string>

#include "platform/Win32.h"

namespace {

int Convert(UINT codePage, const std::u16string& wide, int count, char* out, int room)
{
    return WideCharToMultiByte(codePage, 0, reinterpret_cast<const WCHAR*>(wide.c_str()), count,
                               out, room, nullptr, nullptr);
}

TEST(WideChars, ConvertsToUtf8AndAsksForTheLengthFirst)
{
    struct Case {
        std::u16string Wide;
        std::string Utf8;
    };
    const Case cases[] = {
        {u"pipe:[1234]", "pipe:[1234]"},
        {u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
        {u"\u20ac", "\xe2\x82\xac"},
        {u"\U0001F600", "\xf0\x9f\x98\x80"},                            // a surrogate pair
        {std::u16string(1, char16_t(0xD800)) + u"x", "\xef\xbf\xbdx"},  // a lone high surrogate
        {u"x" + std::u16string(1, char16_t(0xDC00)), "x\xef\xbf\xbd"},  // a lone low surrogate
    };
    for (UINT codePage : {CP_ACP, CP_UTF8}) {
        for (const Case& c : cases) {
            const int count = static_cast<int>(c.Wide.size());
            const int needed = Convert(codePage, c.Wide, count, nullptr, 0);
            ASSERT_EQ(needed, static_cast<int>(c.Utf8.size())) << c.Utf8;
            std::string out(static_cast<size_t>(needed), '?');
            EXPECT_EQ(Convert(codePage, c.Wide, count, &out[0], needed), needed);
            EXPECT_EQ(out, c.Utf8);
        }
    }
}

TEST(WideChars, MinusOneConvertsUpToAndWithTheTerminator)
{
    char out[8] = "zzzzzzz";
    EXPECT_EQ(Convert(CP_ACP, u"ab", -1, out, sizeof out), 3);
    EXPECT_STREQ(out, "ab");
}

TEST(WideChars, RefusesWhatItCannotDo)
{
    char out[4] = {'a', 'b', 'c', 'd'};
    SetLastError(0);
    EXPECT_EQ(Convert(CP_ACP, u"\u20acx", 2, out, 3), 0);  // needs four bytes
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(std::string(out, 4), "abcd");

    struct Case {
        const char* Name;
        UINT CodePage;
        int Count;
        char* Out;
        int Room;
    };
    const Case cases[] = {
        {"other code page", 1252, 1, out, 4},
        {"no units", CP_ACP, 0, out, 4},
        {"negative count", CP_ACP, -2, out, 4},
        {"negative room", CP_ACP, 1, out, -1},
        {"room without a buffer", CP_ACP, 1, nullptr, 4},
    };
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(Convert(c.CodePage, u"x", c.Count, c.Out, c.Room), 0) << c.Name;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.Name;
    }
}

}  // namespace
