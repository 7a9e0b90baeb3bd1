// The program's questions and warnings: one modal message box helper, captioned "Vantorel".
#pragma once

#include "platform/rtl/SysUtils.h"
#include "platform/ui/WinUser.h"

// Shows the text with the message-box flags and returns the pressed button's id.
int ShowAppMessage(const AnsiString& text, UINT flags);
