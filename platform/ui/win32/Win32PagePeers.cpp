// The page control over the system's tab control, and its sheets as windows inside it: the
// tabs are the sheets whose tab is visible, only the active sheet is shown, and a click on a
// tab goes to ClickTab (the control never changes the tab on its own).
#include "platform/ui/win32/Win32Api.h"

#include "platform/ui/Forms.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/win32/Win32Peer.h"

namespace {
// A click only reports the tab to the model. The selected tab and the shown sheet are then written
// from ActivePage when the change comes back through Changed. Two numberings meet here: pages
// count every sheet, tabs only those whose tab is visible.
class TPageControlPeer : public TWin32Peer {
public:
    TPageControlPeer(TWin32Backend& backend, TPageControl* pages)
        : TWin32Peer(backend, pages), FPages(pages)
    {
    }

    void Create(HWND parent) override
    {
        MakeWindow(WS_EX_CONTROLPARENT, WC_TABCONTROLA, "",
                   WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_TABSTOP, parent);
    }

    HWND ClientHost() const override { return Window(); }

    // TabCtrl_AdjustRect with FALSE turns the whole client rectangle into the display area,
    // leaving out the tab row and the borders.
    TRect ClientRect() const override
    {
        RECT r{};
        GetClientRect(Window(), &r);
        TabCtrl_AdjustRect(Window(), FALSE, &r);
        return TRect(r.left, r.top, r.right, r.bottom);
    }

    // Every sheet fills the area below the tabs.
    bool LayoutChildren() override
    {
        // A sheet that has no peer yet is skipped. Hidden sheets are placed as well, so that each
        // already has the right size when it becomes active.
        const TRect client = ClientRect();
        for (int i = 0; i < FPages->PageCount(); ++i)
            if (TWin32Peer* sheet = Backend().PeerOf(FPages->Pages(i))) {
                sheet->Place(client);
                sheet->ApplyVisible();
            }
        return true;
    }

    void SyncAll() override
    {
        SyncTabs();
        TWin32Peer::SyncAll();
    }

    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        switch (what) {
            // Adding or removing tabs can change the room the tab row takes, so the sheets are
            // placed again afterwards.
            case TUIChange::Items:
                SyncTabs();
                Backend().LayoutChildren(FPages);
                break;
            case TUIChange::ActivePage:
            case TUIChange::Selection:
                SyncActive();
                break;
            default:
                TWin32Peer::Changed(what, detail);
                break;
        }
    }

    // TRUE as the answer to TCN_SELCHANGING refuses the switch, so the control's own input
    // handling cannot move to another tab ahead of the model.
    LRESULT Notify(NMHDR* header) override
    {
        // Only a change the peer makes itself goes through.
        if (header->code == TCN_SELCHANGING) return Syncing() ? FALSE : TRUE;
        return 0;
    }

    bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        // Returning false lets the tab control handle its new size as well.
        if (msg == WM_SIZE) {
            Backend().LayoutChildren(FPages);
            return false;
        }
        // The press is taken even when it hits no tab, so the control never sees it and the focus
        // has to be set by hand. The casts to short keep negative coordinates negative.
        if (msg == WM_LBUTTONDOWN) {
            TCHITTESTINFO hit{};
            hit.pt.x = static_cast<short>(LOWORD(lParam));
            hit.pt.y = static_cast<short>(HIWORD(lParam));
            const int tab = TabCtrl_HitTest(Window(), &hit);
            if (tab >= 0) {
                SetFocus(Window());
                TPageControl* pages = FPages;
                Application->RunGuarded(pages, [pages, tab] { pages->ClickTab(tab); });
            }
            result = 0;
            return true;
        }
        return false;
    }

    // The tabs are made afresh each time, and tab advances only for sheets that get one: with
    // sheets A, B and C, where B's tab is hidden, A becomes tab 0 and C tab 1. The caption is a
    // local copy because the item wants a writable buffer; it has to live only until SendMessageA
    // returns, as the control keeps its own copy.
    void SyncTabs()
    {
        HWND w = Window();
        TSyncScope sync(*this);
        TabCtrl_DeleteAllItems(w);
        int tab = 0;
        for (int i = 0; i < FPages->PageCount(); ++i) {
            TTabSheet* sheet = FPages->Pages(i);
            if (!sheet->TabVisible()) continue;
            AnsiString caption = sheet->Caption();
            TCITEMA item{};
            item.mask = TCIF_TEXT;
            item.pszText = &caption[0];
            SendMessageA(w, TCM_INSERTITEMA, tab++, reinterpret_cast<LPARAM>(&item));
        }
        SyncActive();
    }

    // The control counts only the inserted tabs, so TabIndex has to follow the numbering of
    // SyncTabs; -1 leaves no tab selected. The sync scope closes before the sheets are shown or
    // hidden, so that it covers the selection alone.
    void SyncActive()
    {
        TTabSheet* active = FPages->ActivePage();
        {
            TSyncScope sync(*this);
            TabCtrl_SetCurSel(Window(), active ? active->TabIndex() : -1);
        }
        for (int i = 0; i < FPages->PageCount(); ++i)
            if (TWin32Peer* sheet = Backend().PeerOf(FPages->Pages(i))) sheet->ApplyVisible();
    }

private:
    TPageControl* FPages;
};

// A sheet's caption and its tab belong to the page control's window, so changes to them are passed
// to that peer; the sheet's own window only holds its children.
class TTabSheetPeer : public TWin32Peer {
public:
    TTabSheetPeer(TWin32Backend& backend, TTabSheet* sheet)
        : TWin32Peer(backend, sheet), FSheet(sheet)
    {
    }

    void Create(HWND parent) override
    {
        MakeWindow(WS_EX_CONTROLPARENT, TWin32Backend::HostClassName(), "",
                   WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, parent);
    }

    HWND ClientHost() const override { return Window(); }

    // The base ApplyVisible asks this, so making another page active hides the sheet without
    // touching its Visible property. A sheet without a page control is not shown at all.
    bool ShouldShow() const override
    {
        TPageControl* pages = FSheet->PageControl();
        return FSheet->Visible() && pages && pages->ActivePage() == FSheet;
    }

    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        TPageControl* pages = FSheet->PageControl();
        TWin32Peer* pagesPeer = pages ? Backend().PeerOf(pages) : nullptr;
        if (what == TUIChange::Text || what == TUIChange::Visible) {
            // The caption is the tab's; a hidden tab is one tab less.
            if (pagesPeer) pagesPeer->Changed(TUIChange::Items, {});
            // When the page control has a peer, its SyncActive has already done this; without one,
            // only this call brings the window in line.
            if (what == TUIChange::Visible) ApplyVisible();
            return;
        }
        if (what == TUIChange::Bounds) return;  // the page control places its sheets
        TWin32Peer::Changed(what, detail);
    }

private:
    TTabSheet* FSheet;
};
}  // namespace

std::unique_ptr<TUIPeer> TWin32Backend::MakePageControlPeer(TPageControl* pages)
{
    return std::make_unique<TPageControlPeer>(*this, pages);
}

std::unique_ptr<TUIPeer> TWin32Backend::MakeTabSheetPeer(TTabSheet* sheet)
{
    return std::make_unique<TTabSheetPeer>(*this, sheet);
}
