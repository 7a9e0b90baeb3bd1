// How the drawing backends fit long texts: a fill's column widths within the view's room, and a
// cut text's tooltip in lines no wider than a screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/ViewTexts.h"

TEST(FitColumnWidths, TheWidestGiveWayFirstAndNoneGoesBelowItsWrittenWidth)
{
    using Widths = std::vector<int>;
    const struct {
        const char* What;
        Widths Written, Wanted;
        int Room;
        Widths Fitted;
    } cases[] = {
        {"all fit", {350, 40, 150, 250}, {300, 60, 100, 200}, 1000, {350, 60, 150, 250}},
        {"room not known yet", {350, 40}, {20000, 60}, 0, {20000, 60}},
        // A 3,800-character path takes what the others leave; they keep their texts whole.
        {"one very long path",
         {350, 40, 150, 250},
         {26000, 60, 100, 200},
         1000,
         {540, 60, 150, 250}},
        // Two long texts share the room equally; the short ones stay whole.
        {"two long texts", {100, 40, 100}, {5000, 60, 3000}, 1000, {470, 60, 470}},
        // Too narrow even for the written widths: nothing goes below them.
        {"a narrow view", {350, 40, 150}, {26000, 60, 100}, 300, {350, 40, 150}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitColumnWidths(c.Written, c.Wanted, c.Room), c.Fitted) << c.What;
}

TEST(TooltipText, LongTextsBreakAfterASlashOrBlankAndKeepEveryCharacter)
{
    const struct {
        std::string Text;
        size_t Length;
        std::string Shown;
    } cases[] = {
        {"short", 10, "short"},
        {"/usr/lib/x86_64-linux-gnu/libc.so.6", 12, "/usr/lib/\nx86_64-linux\n-gnu/libc.so\n.6"},
        {std::string(25, 'd'), 10,
         std::string(10, 'd') + "\n" + std::string(10, 'd') + "\n" + std::string(5, 'd')},
        {"two words here", 6, "two \nwords \nhere"},
        {"a line\nbreak stays", 8, "a line\nbreak \nstays"},
    };
    for (const auto& c : cases) {
        const AnsiString shown = TooltipText(c.Text, c.Length);
        EXPECT_EQ(shown, c.Shown) << c.Text;
        AnsiString joined;
        for (char ch : shown)
            if (ch != '\n') joined += ch;
        AnsiString original;
        for (char ch : c.Text)
            if (ch != '\n') original += ch;
        EXPECT_EQ(joined, original) << "no character is lost";
    }
}
