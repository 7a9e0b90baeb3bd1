// The Linux flavour has no window manager's queue: a posted message waits in the application
// object's queue, which the backend pumps.
#include "platform/ui/Forms.h"

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Application && Application->PostMessage(window, message, wParam, lParam) ? TRUE : FALSE;
}
