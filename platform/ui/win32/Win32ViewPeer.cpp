#include "platform/ui/win32/Win32Api.h"

#include "platform/ui/win32/Win32ViewPeer.h"

bool TWin32ViewPeer::Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (msg) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
            SetFocus(Window());
            Mouse(msg, wParam, lParam);
            result = 0;
            return true;
        case WM_RBUTTONUP:
        case WM_CONTEXTMENU:
        case WM_LBUTTONUP:
        case WM_MBUTTONDOWN:
            result = 0;
            return true;
        default:
            return false;
    }
}

void TWin32ViewPeer::ApplyStyle()
{
    const LONG_PTR visible = GetWindowLongPtrA(Window(), GWL_STYLE) & WS_VISIBLE;
    SetWindowLongPtrA(Window(), GWL_STYLE, static_cast<LONG_PTR>(Style()) | visible);
}
