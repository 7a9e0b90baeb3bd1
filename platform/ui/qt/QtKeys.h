// A Qt key event as the window classes' key entry point takes it: a virtual key and a shift
// state.
#pragma once

#include <QKeyEvent>

#include "platform/ui/Controls.h"

// The virtual key of a Qt key (keypad keys included), 0 for keys that have none.
WORD VirtualKeyOf(const QKeyEvent& event);
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers);
// The shift state of a mouse event: modifiers plus the pressed buttons.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
