#include "platform/ui/Screen.h"

// Never destroyed: forms that go at the program's very end may still set the cursor.
TScreen* Screen = new TScreen;

void TScreen::SetCursor(TCursor cursor)
{
    if (cursor == FCursor) return;
    FCursor = cursor;
    if (OnCursorChange) OnCursorChange(cursor);
}
