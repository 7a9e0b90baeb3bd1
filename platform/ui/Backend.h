// The seam between the window classes and what draws them. The classes hold all state and fire
// all events; a backend draws that state, turns a person's input into calls of the classes'
// input entry points (TCustomTreeView::ClickNode, PressKey, TCustomListView::ClickColumn,
// TMenuItem::Click, TTimer::Fire ...), and supplies the loop, the clock, the message boxes and
// the screen. One backend serves a run: Application->SetBackend installs it.
#pragma once

#include <cstdint>

#include "platform/ui/Screen.h"
#include "platform/ui/UIChange.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITypes.h"

class TComponent;
class TCustomForm;
class TPopupMenu;
class TTimer;
class TControl;

class TUIBackend {
public:
    virtual ~TUIBackend() = default;

    // State of a component changed (see TUIChange). Peers are the backend's business: it may
    // create a form's peer when the form becomes visible and its children's with it. Reports
    // also come while a component is still being constructed (its setters run in the
    // constructors): a backend ignores a component it has no peer for.
    virtual void Changed(TComponent* component, TUIChange what, const TUIChangeDetail& detail) = 0;
    // The component is being destroyed (its derived parts are gone already: use the pointer
    // only to find the peer); the peer must go and never call it again.
    virtual void Destroying(TComponent* component) = 0;

    // Runs the message loop until QuitMessageLoop.
    virtual void RunMessageLoop() = 0;
    virtual void QuitMessageLoop() = 0;
    // Handles the input and timers that are waiting, then returns.
    virtual void ProcessMessages() = 0;
    // Messages were posted: call Application->DeliverPostedMessages() soon, from the loop.
    virtual void MessagesPosted() = 0;

    // A timer starts its full interval anew (milliseconds, never 0); at its end the backend
    // calls timer->Fire() and the interval starts again, until StopTimer.
    virtual void StartTimer(TTimer* timer, unsigned interval) = 0;
    virtual void StopTimer(TTimer* timer) = 0;

    // A modal message box; returns the pressed button's id (IDOK, IDYES ...).
    virtual int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) = 0;
    // Shows the form modally and returns when its ModalResult is not mrNone (or when it was
    // closed, which sets mrCancel).
    virtual void ShowModal(TCustomForm* form) = 0;
    // Shows the popup menu's items at a screen point (its OnPopup has run already); a chosen
    // item is reported through TMenuItem::Click.
    virtual void PopupMenu(TPopupMenu* menu, int x, int y) = 0;

    virtual void SetCursor(TCursor cursor) = 0;
    // Fills the list with the installed font names.
    virtual void ListFonts(TStringList& fonts) = 0;
    // The clock the classes measure pauses between key strokes with, in milliseconds (any
    // start): the toolkit's in the drawing backends, the tests' in the headless one; a backend
    // without one stands still at 0.
    virtual uint64_t Milliseconds() { return 0; }
    // The screen position of the control's client origin, when the backend knows it (else the
    // classes add up the bounds of the control and its parents).
    virtual bool ClientOrigin(const TControl* control, TPoint& origin) { return false; }
};
