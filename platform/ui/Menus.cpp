#include "platform/ui/Menus.h"

#include <algorithm>

#include "platform/ui/Forms.h"

// ---------------------------------------------------------------------------------------------
// Short-cuts and captions

TShortCut ShortCut(WORD key, TShiftState shift)
{
    TShortCut sc = static_cast<TShortCut>(key & 0xFF);
    if (shift & ssShift) sc |= scShift;
    if (shift & ssCtrl) sc |= scCtrl;
    if (shift & ssAlt) sc |= scAlt;
    return sc;
}

void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift)
{
    key = static_cast<WORD>(shortCut & 0xFF);
    shift = 0;
    if (shortCut & scShift) shift |= ssShift;
    if (shortCut & scCtrl) shift |= ssCtrl;
    if (shortCut & scAlt) shift |= ssAlt;
}

namespace {
AnsiString KeyName(WORD key)
{
    if (key >= VK_F1 && key <= VK_F12) return "F" + IntToStr(key - VK_F1 + 1);
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z'))
        return AnsiString(1, static_cast<char>(key));
    switch (key) {
        case VK_BACK:
            return "BkSp";
        case VK_TAB:
            return "Tab";
        case VK_RETURN:
            return "Enter";
        case VK_ESCAPE:
            return "Esc";
        case VK_SPACE:
            return "Space";
        case VK_PRIOR:
            return "PgUp";
        case VK_NEXT:
            return "PgDn";
        case VK_END:
            return "End";
        case VK_HOME:
            return "Home";
        case VK_LEFT:
            return "Left";
        case VK_UP:
            return "Up";
        case VK_RIGHT:
            return "Right";
        case VK_DOWN:
            return "Down";
        case VK_INSERT:
            return "Ins";
        case VK_DELETE:
            return "Del";
        default:
            return AnsiString();
    }
}
}  // namespace

AnsiString ShortCutToText(TShortCut shortCut)
{
    AnsiString name = KeyName(static_cast<WORD>(shortCut & 0xFF));
    if (name.empty()) return name;
    AnsiString prefix;
    if (shortCut & scShift) prefix += "Shift+";
    if (shortCut & scCtrl) prefix += "Ctrl+";
    if (shortCut & scAlt) prefix += "Alt+";
    return prefix + name;
}

AnsiString StripHotkey(const AnsiString& caption)
{
    AnsiString result;
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&') {
            // A doubled mark stands for a real ampersand, and a single one is dropped: "Cut &&
            // &Paste" becomes "Cut & Paste".
            if (i + 1 < caption.size() && caption[i + 1] == '&') {
                result += '&';
                ++i;
            }
            continue;
        }
        result += caption[i];
    }
    return result;
}

char GetHotkey(const AnsiString& caption)
{
    for (size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        char c = caption[i + 1];
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner)
{
}

TMenuItem::~TMenuItem()
{
    if (FParent) FParent->Remove(this);
    std::vector<TMenuItem*> children;
    children.swap(FItems);
    for (TMenuItem* child : children) {
        child->FParent = nullptr;
        delete child;
    }
}

TMenu* TMenuItem::Menu() const
{
    const TMenuItem* root = this;
    while (root->FParent) root = root->FParent;
    return root->FMenu;
}

void TMenuItem::Changed(TUIChange what)
{
    if (Destroying()) return;
    if (TMenu* menu = Menu()) menu->ItemChanged(this, what);
}

void TMenuItem::SetCaption(const AnsiString& caption)
{
    if (caption == FCaption) return;
    FCaption = caption;
    Changed(TUIChange::Text);
}

void TMenuItem::SetShortCut(TShortCut shortCut)
{
    if (shortCut == FShortCut) return;
    FShortCut = shortCut;
    Changed(TUIChange::Text);
}

void TMenuItem::SetEnabled(bool v)
{
    if (v == FEnabled) return;
    FEnabled = v;
    Changed(TUIChange::Enabled);
}

void TMenuItem::SetVisible(bool v)
{
    if (v == FVisible) return;
    FVisible = v;
    Changed(TUIChange::Visible);
}

void TMenuItem::SetChecked(bool v)
{
    if (v == FChecked) return;
    FChecked = v;
    Changed(TUIChange::Checked);
}

void TMenuItem::SetImageIndex(int v)
{
    if (v == FImageIndex) return;
    FImageIndex = v;
    Changed(TUIChange::Picture);
}

int TMenuItem::IndexOf(const TMenuItem* item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == item) return static_cast<int>(i);
    return -1;
}

void TMenuItem::Add(TMenuItem* item)
{
    Insert(Count(), item);
}

void TMenuItem::Insert(int index, TMenuItem* item)
{
    if (!item || item == this || item->FParent == this) return;
    for (const TMenuItem* p = this; p; p = p->FParent)
        if (p == item) throw Exception("Menu item inserted into itself");
    if (item->FParent) item->FParent->Remove(item);
    size_t at = std::min(static_cast<size_t>(std::max(index, 0)), FItems.size());
    FItems.insert(FItems.begin() + static_cast<std::ptrdiff_t>(at), item);
    item->FParent = this;
    Changed(TUIChange::Items);
}

void TMenuItem::Remove(TMenuItem* item)
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    if (it == FItems.end()) return;
    if (TMenu* menu = Menu()) menu->ItemChanged(item, TUIChange::ItemDeleting);
    FItems.erase(it);
    item->FParent = nullptr;
    Changed(TUIChange::Items);
}

void TMenuItem::Delete(int index)
{
    TMenuItem* item = FItems.at(static_cast<size_t>(index));
    // Unlinking first clears FParent, so the destructor does not try to remove the item a second
    // time.
    Remove(item);
    delete item;
}

void TMenuItem::Clear()
{
    while (!FItems.empty()) Delete(Count() - 1);
}

bool TMenuItem::EffectivelyEnabled() const
{
    for (const TMenuItem* p = this; p; p = p->FParent)
        if (!p->FEnabled) return false;
    return true;
}

TMenuItem* TMenuItem::FindShortCut(TShortCut shortCut)
{
    if (shortCut == scNone) return nullptr;
    for (TMenuItem* child : FItems) {
        if (child->FShortCut == shortCut) return child;
        if (TMenuItem* found = child->FindShortCut(shortCut)) return found;
    }
    return nullptr;
}

void TMenuItem::Click()
{
    if (!FEnabled) return;
    if (OnClick) {
        TNotifyEvent handler = OnClick;
        handler(this);
    }
}

void TMenuItem::ChooseByUser()
{
    Application->RunGuarded(this, [this] {
        if (FVisible && EffectivelyEnabled()) Click();
    });
}

// ---------------------------------------------------------------------------------------------
// TMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr))
{
    FItems->FMenu = this;
}

TMenu::~TMenu()
{
    // Cut first, so that the items find no menu to report to while the tree is being freed.
    FItems->FMenu = nullptr;
    delete FItems;
}

bool TMenu::IsShortCut(WORD key, TShiftState shift)
{
    TMenuItem* item = FItems->FindShortCut(ShortCut(key, shift));
    if (!item || !item->EffectivelyEnabled()) return false;
    item->Click();
    return true;
}

// ---------------------------------------------------------------------------------------------
// TPopupMenu

void TPopupMenu::Popup(int x, int y)
{
    FPopupPoint = TPoint(x, y);
    if (OnPopup) OnPopup(this);
    bool anyVisible = false;
    for (int i = 0; i < Items()->Count(); ++i)
        anyVisible = anyVisible || Items()->Items(i)->Visible();
    if (anyVisible && Application) Application->Backend().PopupMenu(this, x, y);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation)
{
    TMenu::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}
