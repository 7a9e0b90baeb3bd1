// A toolbar over the system's toolbar control: one button per button control, with the
// picture of its image list (or its stock glyph) and its short hint as tooltip. A click goes
// to the button's ClickByUser. The buttons are made anew whenever one of them changes.
#include "platform/ui/win32/Win32Api.h"

#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/Toolbar97.h"
#include "platform/ui/win32/Win32Peer.h"
#include "platform/ui/win32/Win32Pictures.h"

namespace {
// Command ids are this base plus the index in FButtons, so the third button has id 1002; Command
// and Notify subtract it again.
constexpr int FirstCommand = 1000;

// Rebuild fills the system toolbar, FButtons and FImages together, and the other methods rely on
// their agreement: the button with id FirstCommand + i stands for FButtons[i], and its picture is
// an index into FImages. Changing one of the three alone would send clicks and hints to the wrong
// control.
class TToolbarPeer : public TWin32Peer {
public:
    TToolbarPeer(TWin32Backend& backend, TToolbar97* toolbar)
        : TWin32Peer(backend, toolbar), FToolbar(toolbar)
    {
    }

    ~TToolbarPeer() override
    {
        // The toolbar window does not take ownership of a list given to it by TB_SETIMAGELIST.
        if (FImages) ImageList_Destroy(FImages);
    }

    void Create(HWND parent) override
    {
        MakeWindow(0, TOOLBARCLASSNAMEA, "",
                   WS_CHILD | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NORESIZE |
                       CCS_NOPARENTALIGN,
                   parent);
        // The system tells its structure version by this size and needs it before the first button
        // is added.
        SendMessageA(Window(), TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        // The tooltip asks its texts from the toolbar's parent: route them here.
        if (HWND tips = reinterpret_cast<HWND>(SendMessageA(Window(), TB_GETTOOLTIPS, 0, 0)))
            Backend().RegisterWindow(tips, this);
    }

    void SyncAll() override
    {
        Rebuild();
        TWin32Peer::SyncAll();
    }

    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Picture) {
            Rebuild();
            return;
        }
        TWin32Peer::Changed(what, detail);
    }

    void ToolbarItemChanged(TControl* button, TUIChange what) override
    {
        if (what == TUIChange::ItemDeleting) return;
        // A button that came or went, or one of this toolbar's that changed.
        if (what == TUIChange::Parent || Holds(button) || button->Parent() == Control()) Rebuild();
    }

    // The size its buttons take.
    SIZE Extent() const
    {
        SIZE size{0, 0};
        SendMessageA(Window(), TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
        // A toolbar that reports no height still gets a row of 24 pixels, so the dock does not
        // place it with a height of zero.
        if (size.cy <= 0) size.cy = 24;
        return size;
    }

    void Rebuild()
    {
        HWND w = Window();
        // Deletes the first button until the call fails, which is when none is left.
        while (SendMessageA(w, TB_DELETEBUTTON, 0, 0)) {
        }
        FButtons.clear();
        if (FImages) {
            // The list is detached before it is destroyed, so that the window does not hold a dead
            // handle in between.
            SendMessageA(w, TB_SETIMAGELIST, 0, 0);
            ImageList_Destroy(FImages);
        }
        FImages = ImageList_Create(16, 16, ILC_COLOR24 | ILC_MASK, 8, 4);
        HIMAGELIST stock = Backend().StockPictures();
        std::vector<TBBUTTON> buttons;
        for (int i = 0; i < FToolbar->ControlCount(); ++i) {
            TControl* c = FToolbar->Controls(i);
            TBBUTTON b{};
            // The id is taken before the control is appended, and a control of another kind is
            // skipped without using one, so ids stay without gaps and match the positions in
            // FButtons.
            b.idCommand = FirstCommand + static_cast<int>(FButtons.size());
            // A hidden control still gets a button, only with the hidden state, so it too keeps
            // its index.
            b.fsState = static_cast<BYTE>((c->Enabled() ? TBSTATE_ENABLED : 0) |
                                          (c->Visible() ? 0 : TBSTATE_HIDDEN));
            if (auto* button = dynamic_cast<TToolbarButton97*>(c)) {
                b.fsStyle = BTNS_BUTTON;
                b.iBitmap = AddPicture(stock, button);
            } else if (dynamic_cast<TToolbarSep97*>(c)) {
                b.fsStyle = BTNS_SEP;
                // For a separator the system reads this field as a width in pixels, not as a
                // picture.
                b.iBitmap = 6;
            } else {
                continue;
            }
            FButtons.push_back(c);
            buttons.push_back(b);
        }
        SendMessageA(w, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(FImages));
        SendMessageA(w, TB_ADDBUTTONSA, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
        SendMessageA(w, TB_AUTOSIZE, 0, 0);
        // The new buttons may take another size, which the dock asks for through Extent when it
        // lays out its toolbars.
        if (TWinControl* dock = LaidOutIn()) Backend().LayoutChildren(dock);
    }

    void Command(WORD code, WORD id) override
    {
        const int index = static_cast<int>(id) - FirstCommand;
        // Ids outside the current buttons are ignored. A separator passes this test but fails the
        // cast below, so it does nothing either.
        if (index < 0 || index >= static_cast<int>(FButtons.size())) return;
        if (auto* button = dynamic_cast<TToolbarButton97*>(FButtons[index])) {
            Application->RunGuarded(button, [button] { button->ClickByUser(); });
        }
    }

    LRESULT Notify(NMHDR* header) override
    {
        if (header->code == TTN_GETDISPINFOA) {
            auto* info = reinterpret_cast<NMTTDISPINFOA*>(header);
            // A tooltip of the toolbar carries the button's command id in idFrom. Separators and
            // unknown ids leave the hint empty.
            const int index = static_cast<int>(header->idFrom) - FirstCommand;
            AnsiString hint;
            if (index >= 0 && index < static_cast<int>(FButtons.size()))
                if (auto* button = dynamic_cast<TToolbarButton97*>(FButtons[index]))
                    hint = button->ShortHint();
            // The text is copied into the buffer inside the structure, cut to its size, because
            // the local hint is gone when the tooltip reads lpszText.
            CopyText(hint, info->szText, sizeof(info->szText));
            info->lpszText = info->szText;
        }
        return 0;
    }

    bool Holds(const TControl* control) const
    {
        // Compares pointers without looking into the controls.
        for (const TControl* c : FButtons)
            if (c == control) return true;
        return false;
    }

private:
    int AddPicture(HIMAGELIST stock, TToolbarButton97* button)
    {
        // An image index of 0 or more in an assigned image list wins over the glyph: glyph 3 with
        // an entry whose Stock is 7 shows picture 7.
        int picture = button->Glyph();
        if (TCustomImageList* images = button->Images())
            if (button->ImageIndex() >= 0) picture = images->Entry(button->ImageIndex()).Stock;
        if (picture == spNone) return I_IMAGENONE;
        HICON icon = ImageList_GetIcon(stock, picture, ILD_NORMAL);
        if (!icon) return I_IMAGENONE;
        // The result is the position in this toolbar's own list, not the stock index: the first
        // two buttons with stock pictures 12 and 5 get 0 and 1. AddIcon copies the picture, so the
        // icon is destroyed right after.
        const int index = ImageList_AddIcon(FImages, icon);
        DestroyIcon(icon);
        return index;
    }

    TToolbar97* FToolbar;
    HIMAGELIST FImages = nullptr;
    std::vector<TControl*> FButtons;
};
}  // namespace

std::unique_ptr<TUIPeer> TWin32Backend::MakeToolbarPeer(TToolbar97* toolbar)
{
    return std::make_unique<TToolbarPeer>(*this, toolbar);
}

SIZE ToolbarExtent(TWin32Peer* toolbarPeer)
{
    // Null or a peer of another kind gives a size of 0 x 0.
    auto* peer = dynamic_cast<TToolbarPeer*>(toolbarPeer);
    return peer ? peer->Extent() : SIZE{0, 0};
}
