// The program-wide hourglass: nested scopes show it from the outermost start to its end.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/ui/Screen.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "program/components/WaitCursor.h"

namespace {

TEST(WaitCursor, NestedScopesRestoreTheCursorOnlyAtTheOutermostEnd)
{
    THeadlessBackend backend;
    const TCursor arrow = 5;
    Screen->SetCursor(arrow);
    {
        TWaitCursor outer;
        EXPECT_EQ(TWaitCursor::NestingCount(), 1);
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        {
            TWaitCursor inner;
            EXPECT_EQ(TWaitCursor::NestingCount(), 2);
            Screen->SetCursor(crDefault);  // someone else changes it meanwhile
        }
        EXPECT_EQ(TWaitCursor::NestingCount(), 1);
        EXPECT_EQ(Screen->Cursor(), crDefault) << "an inner end restores nothing";
    }
    EXPECT_EQ(TWaitCursor::NestingCount(), 0);
    EXPECT_EQ(Screen->Cursor(), arrow);
    Screen->SetCursor(crDefault);
}

TEST(WaitCursor, AnExceptionPassingThroughStillRestoresTheCursor)
{
    THeadlessBackend backend;
    Screen->SetCursor(crDefault);
    try {
        TWaitCursor outer;
        TWaitCursor inner;
        throw std::runtime_error("failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(TWaitCursor::NestingCount(), 0);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    {
        TWaitCursor again;  // the count starts from 0 again: it saves the cursor anew
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

}  // namespace
