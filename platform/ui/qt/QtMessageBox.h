// The modal message box: icon and buttons chosen by the Win32 flags, the pressed button's id
// returned.
#pragma once

#include "platform/rtl/SysUtils.h"
#include "platform/ui/WinUser.h"

class QWidget;

int ShowQtMessageBox(QWidget* parent, const AnsiString& text, const AnsiString& caption,
                     UINT flags);
