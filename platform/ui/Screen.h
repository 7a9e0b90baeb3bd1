// The screen object: the mouse cursor shown over the program's windows and the installed font
// names. A backend draws the cursor and fills the font list; tests read both.
#pragma once

#include <functional>

#include "platform/rtl/Classes.h"

typedef int TCursor;
constexpr TCursor crDefault = 0;
constexpr TCursor crHourGlass = -11;

class TScreen {
public:
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor);

    // Installed font names; a backend fills them, tests may too.
    TStringList& Fonts() { return FFonts; }
    // The platform's default user-interface font, for forms whose design font is not installed.
    AnsiString DefaultFontName() const { return FDefaultFontName; }
    void SetDefaultFontName(const AnsiString& name) { FDefaultFontName = name; }

    // Called by the screen whenever the cursor changes; the backend draws it.
    std::function<void(TCursor)> OnCursorChange;

private:
    TCursor FCursor = crDefault;
    TStringList FFonts;
    AnsiString FDefaultFontName = "Sans Serif";
};

// The program's one screen object.
extern TScreen* Screen;
