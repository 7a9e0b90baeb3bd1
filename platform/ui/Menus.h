// Menus: items with captions, short-cuts, enabled and visible states and sub-items; the main
// menu and the popup menu.
#pragma once

#include <vector>

#include "platform/ui/Component.h"

// A short-cut: a virtual key in the low byte plus the scShift, scCtrl and scAlt flags.
typedef WORD TShortCut;
constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;
constexpr TShortCut scNone = 0;

TShortCut ShortCut(WORD key, TShiftState shift);
void ShortCutToKey(TShortCut shortCut, WORD& key, TShiftState& shift);
// "F5", "Ctrl+S", "Shift+Del" ... (empty for none).
AnsiString ShortCutToText(TShortCut shortCut);
// The caption without its "&" accelerator marks ("&&" stands for one "&").
AnsiString StripHotkey(const AnsiString& caption);
// The accelerator character of a caption (lower case), or 0.
char GetHotkey(const AnsiString& caption);

class TMenu;

// A menu item; it holds its sub-items (and frees those still held when it goes).
class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const AnsiString& Caption() const { return FCaption; }
    void SetCaption(const AnsiString& caption);
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut shortCut);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v);
    const AnsiString& Hint() const { return FHint; }
    void SetHint(const AnsiString& hint) { FHint = hint; }
    // A caption of "-" makes a separator.
    bool IsLine() const { return FCaption == "-"; }

    TMenuItem* Parent() const { return FParent; }
    TMenu* Menu() const;
    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int index) const { return FItems.at(static_cast<size_t>(index)); }
    TMenuItem* operator[](int index) const { return Items(index); }
    int IndexOf(const TMenuItem* item) const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    // Takes the item out (it is not freed).
    void Remove(TMenuItem* item);
    // Frees the sub-item at that position.
    void Delete(int index);
    void Clear();

    // Enabled here and in every parent item.
    bool EffectivelyEnabled() const;
    // The first item (this one or below, depth first) with that short-cut, or null.
    TMenuItem* FindShortCut(TShortCut shortCut);

    // Fires OnClick when the item is enabled (an item is clicked by code, by the menu, by its
    // short-cut).
    virtual void Click();
    // Input entry point: a person chose the item (guarded; a disabled item does nothing).
    void ChooseByUser();

    TNotifyEvent OnClick;

private:
    friend class TMenu;
    void Changed(TUIChange what);

    AnsiString FCaption;
    TShortCut FShortCut = 0;
    bool FEnabled = true;
    bool FVisible = true;
    bool FChecked = false;
    int FImageIndex = -1;
    AnsiString FHint;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr;  // set on a menu's root item
    std::vector<TMenuItem*> FItems;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    // The root item whose sub-items are the menu's items.
    TMenuItem* Items() const { return FItems; }
    // Clicks the item with that short-cut when it and its parents are enabled; returns true
    // when it did (a disabled item leaves the key to others).
    bool IsShortCut(WORD key, TShiftState shift);
    // An item of this menu changed (the change names the item).
    void ItemChanged(TMenuItem* item, TUIChange what) { NotifyChanged(what, item); }

private:
    TMenuItem* FItems;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
};

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
    // Fires OnPopup, then the backend shows the items at the screen point (when any is
    // visible).
    virtual void Popup(int x, int y);
    bool AutoPopup() const { return FAutoPopup; }
    // The control whose context menu this is, while it opens.
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* c) { FPopupComponent = c; }
    TPoint PopupPoint() const { return FPopupPoint; }

    TNotifyEvent OnPopup;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    bool FAutoPopup = true;
    TComponent* FPopupComponent = nullptr;
    TPoint FPopupPoint;
};
