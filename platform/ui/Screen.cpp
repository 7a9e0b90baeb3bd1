#include "platform/ui/Screen.h"

namespace {
TScreen TheScreen;
}

TScreen* Screen = &TheScreen;

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == FCursor)
        return;
    FCursor = cursor;
    if (OnCursorChange)
        OnCursorChange(cursor);
}
