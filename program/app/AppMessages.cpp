/*
 * Forwards to the application's message box with a fixed caption.
 */
#include "program/app/AppMessages.h"

#include "platform/ui/Forms.h"

int ShowAppMessage(const AnsiString& text, UINT flags)
{
    return Application->MessageBox(text, "Vantorel", flags);
}
