#include "program/components/WaitCursor.h"

#include "platform/ui/Screen.h"

namespace {
int Count = 0;
TCursor SavedCursor = crDefault;
}  // namespace

TWaitCursor::TWaitCursor()
{
    if (Count == 0) {
        SavedCursor = Screen->Cursor();
        Screen->SetCursor(crHourGlass);
    }
    ++Count;
}

TWaitCursor::~TWaitCursor()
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
