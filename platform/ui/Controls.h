// TControl and TWinControl: parent, alignment, bounds, visibility, enabled state, font, colour,
// popup menu, messages and the keyboard and mouse entry points.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/Backend.h"
#include "platform/ui/Component.h"
#include "platform/ui/Screen.h"

class TWinControl;
class TPopupMenu;
class TCustomForm;
class TTreeNode;
class TListItem;

// What a mouse-button message hit, when its sender knows it (a backend hit-tests its own
// widget, whose rows need not be where the control's geometry puts them): the tree node or
// list item, null for empty space. A message without one is hit-tested at its point.
struct TMouseHit {
    TTreeNode* Node = nullptr;
    TListItem* Item = nullptr;
};

// A message as a control's WndProc receives it.
struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
    const TMouseHit* Hit = nullptr;  // mouse-button messages only
};

// WM_KEYDOWN, unpacked.
struct TWMKey {
    UINT Msg = WM_KEYDOWN;
    WORD CharCode = 0;
    LPARAM KeyData = 0;
    LRESULT Result = 0;
};
using TWMKeyDown = TWMKey;

// WM_CHAR, unpacked: the character a key typed.
struct TWMChar {
    UINT Msg = WM_CHAR;
    char CharCode = 0;
    LPARAM KeyData = 0;
    LRESULT Result = 0;
};

// A mouse-button message, unpacked.
struct TWMMouse {
    UINT Msg = 0;
    WPARAM Keys = 0;  // MK_ flags
    int XPos = 0;
    int YPos = 0;
    LRESULT Result = 0;
    const TMouseHit* Hit = nullptr;  // null: the control hit-tests XPos, YPos
};
using TWMLButtonDown = TWMMouse;
using TWMRButtonDown = TWMMouse;

// CN_NOTIFY, unpacked: the notification header is followed by the notification's own record
// (for the tree's label edit an NMTVDISPINFOA).
struct TWMNotify {
    UINT Msg = CN_NOTIFY;
    int IDCtrl = 0;
    NMHDR* NMHdr = nullptr;
    LRESULT Result = 0;
};

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// A font: name, height (negative: character height in pixels, so -11 is 8 points at 96 dpi),
// character set, colour and style. Its owner control hears every change.
class TFont {
public:
    const AnsiString& Name() const { return FName; }
    void SetName(const AnsiString& name);
    int Height() const { return FHeight; }
    void SetHeight(int height);
    // Size in points (from the height at 96 pixels per inch).
    int Size() const;
    void SetSize(int points);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset charset);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    unsigned Style() const { return FStyle; }
    void SetStyle(unsigned style);

    // Copies every value and reports one change.
    void Assign(const TFont& other);
    bool operator==(const TFont& o) const;
    bool operator!=(const TFont& o) const { return !(*this == o); }

    std::function<void()> OnChange;

private:
    void Changed();

    AnsiString FName = "MS Sans Serif";
    int FHeight = -11;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TColor FColor = clWindowText;
    unsigned FStyle = 0;
};

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* parent);

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign align);
    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    virtual void SetBounds(int left, int top, int width, int height);
    TRect BoundsRect() const { return TRect(FLeft, FTop, FLeft + FWidth, FTop + FHeight); }
    // The client area; a plain control's is its whole size.
    virtual int ClientWidth() const { return FWidth; }
    virtual int ClientHeight() const { return FHeight; }
    virtual void SetClientWidth(int v) { SetWidth(v); }
    virtual void SetClientHeight(int v) { SetHeight(v); }

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool visible);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and so are all its parents.
    bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool enabled);

    // Caption and Text are one value, as for the VCL's controls.
    const AnsiString& Caption() const { return FText; }
    void SetCaption(const AnsiString& caption) { SetText(caption); }
    const AnsiString& Text() const { return FText; }
    virtual void SetText(const AnsiString& text);

    // The control's font; while ParentFont is true it follows its parent's font.
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool parentFont);
    TColor Color() const { return FColor; }
    void SetColor(TColor color);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool parentColor);

    TPopupMenu* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TPopupMenu* menu);
    const AnsiString& Hint() const { return FHint; }
    void SetHint(const AnsiString& hint);
    void SetShowHint(bool show) { FShowHint = show; }
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor cursor) { FCursor = cursor; }

    TPoint ClientToScreen(const TPoint& point) const;
    TPoint ScreenToClient(const TPoint& point) const;

    // Sends a message to the control now; returns its result.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
    // A mouse-button message that names what it hit.
    LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam, const TMouseHit& hit);
    // The control's message handling; the inherited one calls Dispatch.
    virtual void WndProc(TMessage& Message);
    // Routes a message to its handler (WMKeyDown, WMLButtonDown ...), or to DefaultHandler.
    virtual void Dispatch(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message) {}

    // Input entry points of a person (a backend calls them, tests too). An exception escaping
    // an event handler reached from them is shown by the application (HandleException).
    void MouseClick(TMouseButton button, TShiftState shift, int x, int y);
    void MouseDoubleClick(int x, int y);

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // The form this control sits on, or null.
    TCustomForm* ParentForm() const;

    // Holds change reports back until the outermost end, then reports each kind once.
    void BeginDrawUpdate() { ++FDrawUpdateCount; }
    void EndDrawUpdate();
    bool DrawUpdating() const { return FDrawUpdateCount > 0; }

    // Public so that a backend can report through the same path; see TComponent.
    void NotifyChanged(TUIChange what, const TUIChangeDetail& detail = {}) override;

    // Event firing (dynamic methods of the VCL).
    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void WMLButtonDown(TWMLButtonDown& Message);
    virtual void WMRButtonDown(TWMRButtonDown& Message);
    // Opens the popup menu at a client point: its OnPopup first, then the menu.
    virtual void DoContextPopup(const TPoint& clientPoint);
    // Font or colour of the parent changed; children that follow it copy it.
    virtual void ParentFontChanged();
    virtual void ParentColorChanged();

private:
    friend class TWinControl;
    friend class TCustomForm;
    TWinControl* FParent = nullptr;
    TAlign FAlign = alNone;
    int FLeft = 0;
    int FTop = 0;
    int FWidth = 0;
    int FHeight = 0;
    bool FVisible = true;
    bool FEnabled = true;
    AnsiString FText;
    TFont FFont;
    bool FParentFont = true;
    bool FSettingParentFont = false;
    TColor FColor = clBtnFace;
    bool FParentColor = false;
    TPopupMenu* FPopupMenu = nullptr;
    AnsiString FHint;
    bool FShowHint = false;
    TCursor FCursor = crDefault;
    int FDrawUpdateCount = 0;
    unsigned FPendingChanges = 0;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int index) const { return FControls.at(static_cast<size_t>(index)); }

    // The window handle: an id that PostMessageA accepts while the control lives.
    HWND Handle();
    // The control that holds this handle, or null when it has gone.
    static TWinControl* FindControl(HWND handle);

    void SetTabStop(bool v) { FTabStop = v; }
    bool Focused() const;
    virtual void SetFocus();

    // Input entry point: a key pressed while this control has the focus. The form sees it
    // first when its KeyPreview is set, then its short-cuts (menus, default and cancel
    // buttons) take it; otherwise OnKeyDown fires and then the control's WM_KEYDOWN handling
    // (WMKeyDown, which moves a tree's or list's selection).
    void PressKey(WORD key, TShiftState shift = 0);
    // Input entry point: the character a key typed while this control has the focus (after its
    // PressKey). OnKeyPress fires (the form's first, with KeyPreview), then the control's
    // WM_CHAR handling (WMChar: a tree or list selects the item whose text begins with what
    // was typed).
    void TypeChar(char ch);

    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    void Dispatch(TMessage& Message) override;
    // Fires OnKeyDown; returns false when the handler swallowed the key (set it to 0).
    virtual bool DoKeyDown(WORD& key, TShiftState shift);
    // Fires OnKeyPress; returns false when the handler swallowed the character (set it to 0).
    bool DoKeyPress(char& key);

protected:
    // The inherited handling of a key: OnKeyDown (the form's first, with KeyPreview).
    virtual void WMKeyDown(TWMKeyDown& Message);
    // The inherited handling of a typed character: OnKeyPress.
    virtual void WMChar(TWMChar& Message);
    virtual void CNNotify(TWMNotify& Message) {}
    void ParentFontChanged() override;
    void ParentColorChanged() override;

private:
    friend class TControl;
    std::vector<TControl*> FControls;
    HWND FHandle = nullptr;
    bool FTabStop = false;
};

// The shift state of a key (from the Ctrl, Shift and Alt flags in a key message's KeyData).
TShiftState KeyDataToShiftState(LPARAM keyData);
LPARAM ShiftStateToKeyData(TShiftState shift);
