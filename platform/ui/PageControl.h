// The page control and its tab sheets.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/Controls.h"

class TPageControl;

// A page of a page control; its tab may be hidden while the page stays in the control.
class TTabSheet : public TWinControl {
public:
    explicit TTabSheet(TComponent* AOwner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return FPageControl; }
    // Puts the sheet into a page control (as its last page), or takes it out (null).
    void SetPageControl(TPageControl* pageControl);
    // Position among the page control's pages.
    int PageIndex() const;
    void SetPageIndex(int index);
    // Position among the shown tabs, -1 when its tab is hidden.
    int TabIndex() const;
    bool TabVisible() const { return FTabVisible; }
    // Hiding the tab of the active page leaves it the active page.
    void SetTabVisible(bool visible);

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    bool FTabVisible = true;
};

using TTabChangingEvent = std::function<void(TObject* Sender, bool& AllowChange)>;

class TPageControl : public TWinControl {
public:
    explicit TPageControl(TComponent* AOwner);
    ~TPageControl() override;

    int PageCount() const { return static_cast<int>(FPages.size()); }
    TTabSheet* Pages(int index) const { return FPages.at(static_cast<size_t>(index)); }
    TTabSheet* ActivePage() const { return FActivePage; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    // Number of shown tabs.
    int TabCount() const;

    // Input entry point: a click on the tab at that position among the shown tabs
    // (OnChanging may refuse, then OnChange).
    void ClickTab(int tabIndex);

    TNotifyEvent OnChange;
    TTabChangingEvent OnChanging;

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void MovePage(TTabSheet* page, int index);

    std::vector<TTabSheet*> FPages;
    TTabSheet* FActivePage = nullptr;
};
