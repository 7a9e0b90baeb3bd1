// Typing one letter again and again steps through every item that begins with it, even where an
// item begins with that letter twice; a longer text is looked for whole.
#include <gtest/gtest.h>

#include <vector>

#include "platform/ui/TypeAhead.h"

TEST(TypeAhead, OneLetterTypedAgainStepsThroughEveryItemThatBeginsWithIt)
{
    const std::vector<AnsiString> items = {"bash", "sd-pam", "sh", "sshd", "systemd"};
    const auto textOf = [&](int i) { return items[static_cast<size_t>(i)]; };
    const int count = static_cast<int>(items.size());
    const struct {
        const char* Typed;
        std::vector<int> Selected;  // after each character, typed 10 ms apart
    } cases[] = {
        {"ssss", {1, 2, 3, 4}},  // sd-pam, sh, sshd, systemd: "sh" is not skipped
        {"ssh", {1, 2, 3}},      // "ssh" is a text of its own: sshd
        {"sy", {1, 4}},
        {"sx", {1, -1}},  // nothing begins with "sx"
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Typed);
        TTypeAhead typeAhead;
        uint64_t now = 10 * TypeAheadPauseMs;
        int current = 0;  // bash
        for (size_t i = 0; c.Typed[i]; ++i) {
            const int found = typeAhead.Type(c.Typed[i], now, count, current, textOf);
            EXPECT_EQ(found, c.Selected[i]) << "after " << i + 1 << " characters";
            if (found >= 0) current = found;
            now += 10;
        }
    }
}
