// The peer of a tree or list view. The system's control would select, open and drag on its own
// when clicked: this peer takes the mouse from it and hands presses and double-clicks to the
// view's click entry points (through Mouse), so that the view's state changes first and the
// control only draws it.
#pragma once

#include "platform/ui/win32/Win32Peer.h"

class TWin32ViewPeer : public TWin32Peer {
public:
    using TWin32Peer::TWin32Peer;

    bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;

protected:
    // A left or right press, or a left double-click, at the client point that lParam holds.
    virtual void Mouse(UINT msg, WPARAM keys, LPARAM lParam) = 0;
    static TMouseButton ButtonOf(UINT msg) { return msg == WM_RBUTTONDOWN ? mbRight : mbLeft; }

    // The window style that the view's options ask for, and setting it anew (the window keeps
    // its visibility).
    virtual DWORD Style() const = 0;
    void ApplyStyle();
};
