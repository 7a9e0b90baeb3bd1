/*
 * Keeps a page control's ordered list of sheets and its one active sheet in step. A sheet joins or
 * leaves through SetPageControl, which updates its own pointer and parent and has the control
 * insert or remove it; the control then reports the change with NotifyChanged. Page positions
 * count every sheet, tab positions only the shown tabs. Each destructor clears the links that the
 * other side holds to it.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

#include "platform/ui/Forms.h"

// ---------------------------------------------------------------------------------------------
// TTabSheet

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner)
{
    SetAlign(alClient);
}

TTabSheet::~TTabSheet()
{
    // Owned components go first, while the sheet is still a full TTabSheet inside its page
    // control.
    DestroyComponents();
    if (FPageControl) FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pageControl)
{
    if (pageControl == FPageControl) return;
    if (FPageControl) FPageControl->RemovePage(this);
    // Set before InsertPage, which may make this sheet the active one: SetActivePage refuses a
    // sheet whose PageControl is another.
    FPageControl = pageControl;
    SetParent(pageControl);
    if (pageControl) pageControl->InsertPage(this);
}

int TTabSheet::PageIndex() const
{
    if (!FPageControl) return -1;
    for (int i = 0; i < FPageControl->PageCount(); ++i)
        if (FPageControl->Pages(i) == this) return i;
    return -1;
}

void TTabSheet::SetPageIndex(int index)
{
    if (FPageControl) FPageControl->MovePage(this, index);
}

int TTabSheet::TabIndex() const
{
    if (!FPageControl || !FTabVisible) return -1;
    int tab = 0;
    for (int i = 0; i < FPageControl->PageCount(); ++i) {
        TTabSheet* page = FPageControl->Pages(i);
        // The count so far is of shown tabs before this one: with A shown, B hidden and C shown, C
        // gets 1 although its PageIndex is 2.
        if (page == this) return tab;
        if (page->TabVisible()) ++tab;
    }
    return -1;
}

void TTabSheet::SetTabVisible(bool visible)
{
    if (visible == FTabVisible) return;
    FTabVisible = visible;
    if (FPageControl) FPageControl->NotifyChanged(TUIChange::Items, this);
}

// ---------------------------------------------------------------------------------------------
// TPageControl

TPageControl::TPageControl(TComponent* AOwner) : TWinControl(AOwner)
{
}

TPageControl::~TPageControl()
{
    // Pages owned elsewhere stay, out of this control.
    for (TTabSheet* page : FPages) page->FPageControl = nullptr;
    FPages.clear();
    FActivePage = nullptr;
}

void TPageControl::InsertPage(TTabSheet* page)
{
    FPages.push_back(page);
    NotifyChanged(TUIChange::Items, page);
    if (!FActivePage) SetActivePage(page);
}

void TPageControl::RemovePage(TTabSheet* page)
{
    auto it = std::find(FPages.begin(), FPages.end(), page);
    if (it == FPages.end()) return;
    size_t at = static_cast<size_t>(it - FPages.begin());
    FPages.erase(it);
    NotifyChanged(TUIChange::ItemDeleting, page);
    if (FActivePage == page) {
        FActivePage = nullptr;
        TTabSheet* next = nullptr;
        // After the erase, the same position holds the page that followed. Of A, B, C with B
        // active, C takes over; with C active the position 2 is past the end, so B does.
        if (at < FPages.size())
            next = FPages[at];
        else if (!FPages.empty())
            next = FPages.back();
        SetActivePage(next);
    }
    NotifyChanged(TUIChange::Items);
}

void TPageControl::MovePage(TTabSheet* page, int index)
{
    auto it = std::find(FPages.begin(), FPages.end(), page);
    if (it == FPages.end()) return;
    FPages.erase(it);
    // The index applies to the list without the page: moving A of A, B, C to 1 gives B, A, C. A
    // negative index means first, one too large means last.
    size_t at = std::min(static_cast<size_t>(std::max(index, 0)), FPages.size());
    FPages.insert(FPages.begin() + static_cast<std::ptrdiff_t>(at), page);
    NotifyChanged(TUIChange::Items);
}

void TPageControl::SetActivePage(TTabSheet* page)
{
    if (page && page->PageControl() != this) return;
    if (page == FActivePage) return;
    FActivePage = page;
    NotifyChanged(TUIChange::ActivePage, page);
}

int TPageControl::ActivePageIndex() const
{
    return FActivePage ? FActivePage->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int index)
{
    // An index out of range leaves no page active, and never reaches Pages, whose at() would
    // throw.
    SetActivePage(index >= 0 && index < PageCount() ? Pages(index) : nullptr);
}

int TPageControl::TabCount() const
{
    int count = 0;
    for (TTabSheet* page : FPages)
        if (page->TabVisible()) ++count;
    return count;
}

void TPageControl::ClickTab(int tabIndex)
{
    Application->RunGuarded(this, [&] {
        if (!Enabled()) return;
        TTabSheet* target = nullptr;
        for (TTabSheet* page : FPages)
            if (page->TabIndex() == tabIndex) {
                target = page;
                break;
            }
        if (!target || target == FActivePage) return;
        bool allow = true;
        // These two events belong to clicks: SetActivePage called from code raises neither.
        // OnChange comes after the switch, so its handler already sees the new page.
        if (OnChanging) OnChanging(this, allow);
        if (!allow) return;
        SetActivePage(target);
        if (OnChange) OnChange(this);
    });
}
