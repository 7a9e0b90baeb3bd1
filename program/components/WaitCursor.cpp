#include "program/components/WaitCursor.h"

#include "platform/ui/Screen.h"

namespace {
int Count = 0;
TCursor SavedCursor = crDefault;
}  // namespace

TWaitCursor::TWaitCursor()
{
    Enter();
}

TWaitCursor::~TWaitCursor()
{
    Leave();
}

void TWaitCursor::Enter()
{
    if (Count == 0) {
        SavedCursor = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
    }
    ++Count;
}

void TWaitCursor::Leave()
{
    if (Count > 0) {
        --Count;
        if (Count == 0) Screen->SetCursor(SavedCursor);
    }
}

int TWaitCursor::NestingCount()
{
    return Count;
}
