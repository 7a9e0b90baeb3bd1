#include "platform/ui/Controls.h"

#include <algorithm>
#include <unordered_map>

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"

namespace {
// Live window handles. Handles are never reused, so a message posted to a control that has
// gone finds nothing and is dropped.
std::unordered_map<HWND, TWinControl*>& HandleRegistry()
{
    // Never destroyed: forms owned by the application go at the program's very end.
    static auto* registry = new std::unordered_map<HWND, TWinControl*>;
    return *registry;
}
uintptr_t NextHandle = 0x10000;

LPARAM PackPoint(int x, int y)
{
    // Both casts to uint16_t keep a negative x from spilling into y: (-1, 2) packs to 0x0002FFFF,
    // which LowSigned and HighSigned read back as -1 and 2. Coordinates outside -32768 to 32767
    // wrap.
    return static_cast<LPARAM>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                               static_cast<uint16_t>(x));
}
int LowSigned(LPARAM l)
{
    return static_cast<int16_t>(static_cast<uint16_t>(l & 0xFFFF));
}
int HighSigned(LPARAM l)
{
    return static_cast<int16_t>(static_cast<uint16_t>((l >> 16) & 0xFFFF));
}

// Our key messages carry the shift state above the 32 bits of Win32's key data.
constexpr int ShiftKeyDataBit = 32;
}  // namespace

TShiftState KeyDataToShiftState(LPARAM keyData)
{
    return static_cast<TShiftState>((static_cast<uint64_t>(keyData) >> ShiftKeyDataBit) & 0xFF);
}

LPARAM ShiftStateToKeyData(TShiftState shift)
{
    // Only the low 8 bits travel: a shift state of 5 becomes 0x500000000, and KeyDataToShiftState
    // gets 5 back.
    return static_cast<LPARAM>(static_cast<uint64_t>(shift & 0xFF) << ShiftKeyDataBit);
}

// ---------------------------------------------------------------------------------------------
// TFont

void TFont::SetName(const AnsiString& name)
{
    if (name == FName) return;
    FName = name;
    Changed();
}

void TFont::SetHeight(int height)
{
    if (height == FHeight) return;
    FHeight = height;
    Changed();
}

int TFont::Size() const
{
    // Height is -(points * 96 / 72), rounded.
    int pixels = FHeight < 0 ? -FHeight : FHeight;
    // Adding 48, half of 96, rounds to the nearest point: 11 pixels give 840 / 96, so 8.
    return (pixels * 72 + 48) / 96;
}

void TFont::SetSize(int points)
{
    // Negative, as this is a character height: 8 points give 804 / 72 = 11, stored as -11, which
    // Size turns back into 8.
    SetHeight(-((points * 96 + 36) / 72));
}

void TFont::SetCharset(TFontCharset charset)
{
    if (charset == FCharset) return;
    FCharset = charset;
    Changed();
}

void TFont::SetColor(TColor color)
{
    if (color == FColor) return;
    FColor = color;
    Changed();
}

void TFont::SetStyle(unsigned style)
{
    if (style == FStyle) return;
    FStyle = style;
    Changed();
}

void TFont::Assign(const TFont& other)
{
    if (*this == other) return;
    FName = other.FName;
    FHeight = other.FHeight;
    FCharset = other.FCharset;
    FColor = other.FColor;
    FStyle = other.FStyle;
    Changed();
}

bool TFont::operator==(const TFont& o) const
{
    return FName == o.FName && FHeight == o.FHeight && FCharset == o.FCharset &&
           FColor == o.FColor && FStyle == o.FStyle;
}

void TFont::Changed()
{
    if (OnChange) OnChange();
}

// ---------------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner)
{
    FFont.OnChange = [this] {
        if (!FSettingParentFont) FParentFont = false;
        NotifyChanged(TUIChange::Font);
        ParentFontChanged();
    };
}

TControl::~TControl()
{
    FFont.OnChange = nullptr;
    // Out of the parent's list without a report: the backend hears of the destruction.
    if (FParent) {
        auto& list = FParent->FControls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        FParent = nullptr;
    }
}

void TControl::SetParent(TWinControl* parent)
{
    if (parent == FParent || parent == this) return;
    if (FParent) {
        auto& list = FParent->FControls;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    FParent = parent;
    if (parent) {
        parent->FControls.push_back(this);
        if (FParentFont) {
            FSettingParentFont = true;
            FFont.Assign(parent->Font());
            FSettingParentFont = false;
        }
        if (FParentColor) FColor = parent->Color();
    }
    NotifyChanged(TUIChange::Parent);
}

void TControl::SetAlign(TAlign align)
{
    if (align == FAlign) return;
    FAlign = align;
    NotifyChanged(TUIChange::Bounds);
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
    FLeft = left;
    FTop = top;
    FWidth = width;
    FHeight = height;
    NotifyChanged(TUIChange::Bounds);
}

void TControl::SetVisible(bool visible)
{
    if (visible == FVisible) return;
    FVisible = visible;
    NotifyChanged(TUIChange::Visible);
}

bool TControl::Showing() const
{
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible) return false;
    return true;
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == FEnabled) return;
    FEnabled = enabled;
    NotifyChanged(TUIChange::Enabled);
}

void TControl::SetText(const AnsiString& text)
{
    if (text == FText) return;
    FText = text;
    NotifyChanged(TUIChange::Text);
}

void TControl::SetParentFont(bool parentFont)
{
    FParentFont = parentFont;
    if (parentFont && FParent) {
        FSettingParentFont = true;
        FFont.Assign(FParent->Font());
        FSettingParentFont = false;
    }
}

void TControl::SetColor(TColor color)
{
    FParentColor = false;
    if (color == FColor) return;
    FColor = color;
    NotifyChanged(TUIChange::Color);
    ParentColorChanged();
}

void TControl::SetParentColor(bool parentColor)
{
    FParentColor = parentColor;
    if (parentColor && FParent && FParent->Color() != FColor) {
        FColor = FParent->Color();
        NotifyChanged(TUIChange::Color);
        ParentColorChanged();
    }
}

void TControl::ParentFontChanged()
{
}
void TControl::ParentColorChanged()
{
}

void TControl::SetPopupMenu(TPopupMenu* menu)
{
    if (menu == FPopupMenu) return;
    if (FPopupMenu) RemoveFreeNotification(FPopupMenu);
    FPopupMenu = menu;
    if (menu) FreeNotification(menu);
    NotifyChanged(TUIChange::Options);
}

void TControl::SetHint(const AnsiString& hint)
{
    if (hint == FHint) return;
    FHint = hint;
    NotifyChanged(TUIChange::Hint);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

TPoint TControl::ClientToScreen(const TPoint& point) const
{
    TPoint origin;
    // Without an origin from the backend the offsets are summed up to the topmost parent: a
    // control at (10, 20) on a form at (100, 50) starts at (110, 70), so client point (3, 4)
    // becomes (113, 74).
    if (!(Application && Application->Backend().ClientOrigin(this, origin))) {
        for (const TControl* c = this; c; c = c->FParent) {
            origin.x += c->FLeft;
            origin.y += c->FTop;
        }
    }
    return TPoint(origin.x + point.x, origin.y + point.y);
}

TPoint TControl::ScreenToClient(const TPoint& point) const
{
    TPoint origin = ClientToScreen(TPoint(0, 0));
    return TPoint(point.x - origin.x, point.y - origin.y);
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    WndProc(m);
    return m.Result;
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam, const TMouseHit& hit)
{
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    m.Hit = &hit;
    WndProc(m);
    return m.Result;
}

void TControl::WndProc(TMessage& Message)
{
    Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN: {
            TWMMouse m;
            m.Msg = Message.Msg;
            m.Keys = Message.WParam;
            m.XPos = LowSigned(Message.LParam);
            m.YPos = HighSigned(Message.LParam);
            m.Hit = Message.Hit;
            if (Message.Msg == WM_LBUTTONDOWN)
                WMLButtonDown(m);
            else
                WMRButtonDown(m);
            Message.Result = m.Result;
            break;
        }
        default:
            DefaultHandler(Message);
    }
}

namespace {
TShiftState MouseKeysToShift(WPARAM keys)
{
    TShiftState s = 0;
    if (keys & MK_SHIFT) s |= ssShift;
    if (keys & MK_CONTROL) s |= ssCtrl;
    if (keys & MK_LBUTTON) s |= ssLeft;
    if (keys & MK_RBUTTON) s |= ssRight;
    if (keys & MK_MBUTTON) s |= ssMiddle;
    return s;
}
WPARAM ShiftToMouseKeys(TMouseButton button, TShiftState shift)
{
    WPARAM k = 0;
    if (shift & ssShift) k |= MK_SHIFT;
    if (shift & ssCtrl) k |= MK_CONTROL;
    k |= button == mbLeft ? MK_LBUTTON : button == mbRight ? MK_RBUTTON : MK_MBUTTON;
    return k;
}
}  // namespace

void TControl::WMLButtonDown(TWMLButtonDown& Message)
{
    MouseDown(mbLeft, MouseKeysToShift(Message.Keys), Message.XPos, Message.YPos);
}

void TControl::WMRButtonDown(TWMRButtonDown& Message)
{
    MouseDown(mbRight, MouseKeysToShift(Message.Keys), Message.XPos, Message.YPos);
}

void TControl::MouseClick(TMouseButton button, TShiftState shift, int x, int y)
{
    Application->RunGuarded(this, [&] {
        if (!FEnabled) return;
        if (button != mbMiddle)
            Perform(button == mbLeft ? WM_LBUTTONDOWN : WM_RBUTTONDOWN,
                    ShiftToMouseKeys(button, shift), PackPoint(x, y));
        else
            MouseDown(button, shift, x, y);
        MouseUp(button, shift, x, y);
        if (button == mbLeft)
            Click();
        else if (button == mbRight)
            DoContextPopup(TPoint(x, y));
    });
}

void TControl::MouseDoubleClick(int x, int y)
{
    Application->RunGuarded(this, [&] {
        if (!FEnabled) return;
        MouseClick(mbLeft, 0, x, y);
        DblClick();
    });
}

void TControl::DoContextPopup(const TPoint& clientPoint)
{
    if (!FPopupMenu || !FPopupMenu->AutoPopup()) return;
    TPoint screen = ClientToScreen(clientPoint);
    FPopupMenu->SetPopupComponent(this);
    FPopupMenu->Popup(screen.x, screen.y);
}

void TControl::Click()
{
    if (OnClick) OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

TCustomForm* TControl::ParentForm() const
{
    return GetParentForm(this);
}

void TControl::NotifyChanged(TUIChange what, const TUIChangeDetail& detail)
{
    if (FDrawUpdateCount > 0 && what != TUIChange::ItemDeleting) {
        FPendingChanges |= 1u << static_cast<unsigned>(what);
        return;
    }
    TComponent::NotifyChanged(what, detail);
}

void TControl::EndDrawUpdate()
{
    if (FDrawUpdateCount == 0 || --FDrawUpdateCount > 0) return;
    unsigned pending = FPendingChanges;
    FPendingChanges = 0;
    for (unsigned bit = 0; pending != 0; ++bit, pending >>= 1)
        if (pending & 1) TComponent::NotifyChanged(static_cast<TUIChange>(bit));
}

// ---------------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner)
{
}

TWinControl::~TWinControl()
{
    // Owned controls go while this is still a window control; the others are orphaned, each
    // with a report, so that the backend drops what it drew for them in this control.
    DestroyComponents();
    std::vector<TControl*> orphans;
    orphans.swap(FControls);
    for (TControl* c : orphans) {
        c->FParent = nullptr;
        c->NotifyChanged(TUIChange::Parent);
    }
    if (FHandle) HandleRegistry().erase(FHandle);
    // No exit event for a control that is going.
    TCustomForm* form = GetParentForm(this);
    if (form && form != static_cast<TControl*>(this) && form->FActiveControl == this)
        form->FActiveControl = nullptr;
}

HWND TWinControl::Handle()
{
    if (!FHandle) {
        FHandle = reinterpret_cast<HWND>(NextHandle++);
        HandleRegistry()[FHandle] = this;
    }
    return FHandle;
}

TWinControl* TWinControl::FindControl(HWND handle)
{
    auto& registry = HandleRegistry();
    auto it = registry.find(handle);
    return it == registry.end() ? nullptr : it->second;
}

bool TWinControl::Focused() const
{
    TCustomForm* form = GetParentForm(this);
    return form && form->ActiveControl() == this;
}

void TWinControl::SetFocus()
{
    TCustomForm* form = GetParentForm(this);
    if (form && form != static_cast<TControl*>(this)) form->SetActiveControl(this);
}

void TWinControl::PressKey(WORD key, TShiftState shift)
{
    Application->RunGuarded(this, [&] {
        if (!Enabled()) return;
        TCustomForm* form = GetParentForm(this);
        if (form && form->IsShortCut(key, shift)) return;
        Perform(WM_KEYDOWN, key, ShiftStateToKeyData(shift));
    });
}

void TWinControl::TypeChar(char ch)
{
    Application->RunGuarded(this, [&] {
        if (!Enabled()) return;
        Perform(WM_CHAR, static_cast<unsigned char>(ch), 0);
    });
}

void TWinControl::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
        case WM_CHAR: {
            TWMChar m;
            m.CharCode = static_cast<char>(Message.WParam);
            m.KeyData = Message.LParam;
            WMChar(m);
            Message.Result = m.Result;
            break;
        }
        case WM_KEYDOWN: {
            TWMKey m;
            m.Msg = Message.Msg;
            m.CharCode = static_cast<WORD>(Message.WParam);
            m.KeyData = Message.LParam;
            WMKeyDown(m);
            Message.Result = m.Result;
            break;
        }
        case CN_NOTIFY: {
            TWMNotify m;
            m.Msg = Message.Msg;
            m.IDCtrl = static_cast<int>(Message.WParam);
            m.NMHdr = reinterpret_cast<NMHDR*>(Message.LParam);
            if (m.NMHdr) CNNotify(m);
            Message.Result = m.Result;
            break;
        }
        default:
            TControl::Dispatch(Message);
    }
}

void TWinControl::WMKeyDown(TWMKeyDown& Message)
{
    WORD key = Message.CharCode;
    // key is a local copy, so a handler that sets it to 0 leaves Message unchanged. The result is
    // dropped here; an override that goes on to act on the key has to look at what DoKeyDown
    // returns.
    DoKeyDown(key, KeyDataToShiftState(Message.KeyData));
}

void TWinControl::WMChar(TWMChar& Message)
{
    DoKeyPress(Message.CharCode);
}

bool TWinControl::DoKeyPress(char& key)
{
    TCustomForm* form = GetParentForm(this);
    if (form && form != static_cast<TControl*>(this) && form->KeyPreview() && form->OnKeyPress) {
        form->OnKeyPress(form, key);
        if (key == 0) return false;
    }
    if (OnKeyPress) {
        OnKeyPress(this, key);
        if (key == 0) return false;
    }
    return true;
}

bool TWinControl::DoKeyDown(WORD& key, TShiftState shift)
{
    TCustomForm* form = GetParentForm(this);
    if (form && form != static_cast<TControl*>(this) && form->KeyPreview() && form->OnKeyDown) {
        form->OnKeyDown(form, key, shift);
        if (key == 0) return false;
    }
    if (OnKeyDown) {
        OnKeyDown(this, key, shift);
        if (key == 0) return false;
    }
    return true;
}

void TWinControl::ParentFontChanged()
{
    // By index, since the reports sent by Assign may change FControls. Assign fires the child's
    // OnChange, which calls its ParentFontChanged, so the font travels down the tree until a child
    // has it already or doesn't follow its parent.
    for (size_t i = 0; i < FControls.size(); ++i) {
        TControl* c = FControls[i];
        if (c->FParentFont) {
            c->FSettingParentFont = true;
            c->FFont.Assign(Font());
            c->FSettingParentFont = false;
        }
    }
}

void TWinControl::ParentColorChanged()
{
    for (size_t i = 0; i < FControls.size(); ++i) {
        TControl* c = FControls[i];
        // Colour has no OnChange, so the recursion is explicit; a child that already has the
        // colour ends it for its branch.
        if (c->FParentColor && c->FColor != Color()) {
            c->FColor = Color();
            c->NotifyChanged(TUIChange::Color);
            c->ParentColorChanged();
        }
    }
}
