// A form as a top-level window with its menu bar. The form's size is its client size; a
// person's resizing sets it, and closing the window asks the form to close.
#include "platform/ui/win32/Win32Api.h"

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/win32/Win32Peer.h"

namespace {
// Size travels both ways here: ApplyBounds writes the form's client size to the window, and
// KeepClientSize takes the window's new size back into the form. Both set FResizing while they
// work, so that neither sets off the other.
class TFormPeer : public TWin32Peer {
public:
    TFormPeer(TWin32Backend& backend, TCustomForm* form) : TWin32Peer(backend, form), FForm(form) {}

    // The menu bar comes off the window before the base destructor destroys that window, because
    // DestroyWindow also destroys a menu that is still attached, and the handle would then be
    // destroyed twice. The ids go first, so that a late command finds no item.
    ~TFormPeer() override
    {
        Backend().ForgetMenuIds(FMenuIds);
        if (HWND w = Window()) {
            HMENU menu = GetMenu(w);
            SetMenu(w, nullptr);
            if (menu) DestroyMenu(menu);
        }
    }

    void Create(HWND) override
    {
        // Other forms are owned by the main form, so the system keeps them above it and hides them
        // when it is minimized. The main form itself, or a form shown before there is a main form,
        // gets no owner.
        HWND owner = nullptr;
        if (Application && Application->MainForm() && Application->MainForm() != FForm)
            owner = Backend().WindowOf(Application->MainForm());
        MakeWindow(ExStyle(), TWin32Backend::HostClassName(), FForm->Caption().c_str(), Style(),
                   owner);
    }

    HWND ClientHost() const override { return Window(); }

    void SyncAll() override
    {
        // The menu bar must be in place before ApplyBounds, which asks the window whether it has a
        // menu to make room for.
        RebuildMenuBar();
        ApplyBounds();
        TWin32Peer::SyncAll();
        if (FForm->Visible()) SetForegroundWindow(Window());
    }

    void ApplyVisible() override
    {
        HWND w = Window();
        if (!FForm->Visible()) {
            ShowWindow(w, SW_HIDE);
            return;
        }
        // Unlike the base version, which shows without activating, these commands also activate
        // the window, except for the minimized one. UpdateWindow paints at once instead of waiting
        // for the message loop.
        int show = SW_SHOW;
        if (FForm->WindowState() == wsMaximized) show = SW_SHOWMAXIMIZED;
        if (FForm->WindowState() == wsMinimized) show = SW_SHOWMINIMIZED;
        ShowWindow(w, show);
        UpdateWindow(w);
    }

    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        switch (what) {
            case TUIChange::Visible:
                ApplyVisible();
                break;
            case TUIChange::Bounds:
                // While KeepClientSize runs, the window already has the size that the form is just
                // being told, so writing it back would only interfere with the person's dragging.
                if (!FResizing) ApplyBounds();
                break;
            case TUIChange::Options:
                // Style() never contains WS_VISIBLE, so the current bit is carried over; without
                // it a shown window would be marked as hidden. ApplyBounds comes last because it
                // reads the styles and the menu back from the window to work out the frame.
                SetWindowLongPtrA(Window(), GWL_STYLE,
                                  Style() | (GetWindowLongPtrA(Window(), GWL_STYLE) & WS_VISIBLE));
                SetWindowLongPtrA(Window(), GWL_EXSTYLE, ExStyle());
                RebuildMenuBar();
                ApplyBounds();
                break;
            default:
                TWin32Peer::Changed(what, detail);
                break;
        }
    }

    bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        switch (msg) {
            // Returning true keeps the default handling from destroying the window: whether the
            // form closes is left to Close. The lambda holds the form and not the peer, and no
            // member is used after the call.
            case WM_CLOSE: {
                TCustomForm* form = FForm;
                Application->RunGuarded(form, [form] { form->Close(); });
                result = 0;
                return true;
            }
            case WM_SIZE:
                KeepClientSize(LOWORD(lParam), HIWORD(lParam), wParam);
                return false;  // the host lays out the children
            case WM_ACTIVATE:
                // On deactivation the child with the focus is remembered, and on the next
                // activation it gets the focus back. IsWindow is asked because that child may have
                // been destroyed in between.
                if (LOWORD(wParam) != WA_INACTIVE && FFocus && IsWindow(FFocus)) SetFocus(FFocus);
                if (LOWORD(wParam) == WA_INACTIVE) {
                    HWND focus = GetFocus();
                    if (focus && IsChild(Window(), focus)) FFocus = focus;
                }
                return false;
            default:
                return false;
        }
    }

    // The new bar is built and attached before the old one is destroyed, so the window never holds
    // a dead menu handle. Swapping the ids out first gives BuildMenu an empty list to fill and
    // leaves the old ids to be forgotten on their own. A form without a menu gets a null one,
    // which removes the bar.
    void RebuildMenuBar() override
    {
        HWND w = Window();
        if (!w) return;
        HMENU old = GetMenu(w);
        std::vector<UINT> oldIds;
        oldIds.swap(FMenuIds);
        HMENU made = nullptr;
        if (TMainMenu* menu = FForm->Menu())
            made = Backend().BuildMenu(menu->Items(), false, FMenuIds);
        SetMenu(w, made);
        if (old) DestroyMenu(old);
        Backend().ForgetMenuIds(oldIds);
        DrawMenuBar(w);
    }

private:
    // Only bsSizeToolWin and the default have a sizing frame, so the other kinds cannot be resized
    // by dragging. WS_CLIPCHILDREN is in every case, to keep the form's own painting off its child
    // windows.
    DWORD Style() const
    {
        switch (FForm->BorderStyle()) {
            case bsNone:
                return WS_POPUP | WS_CLIPCHILDREN;
            case bsSingle:
                return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
            case bsDialog:
                return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_DLGFRAME | WS_CLIPCHILDREN;
            case bsToolWindow:
                return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
            case bsSizeToolWin:
                return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_CLIPCHILDREN;
            default:
                return WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
        }
    }

    // WS_EX_CONTROLPARENT lets Tab navigation go down into nested windows. WS_EX_TOOLWINDOW keeps
    // a window off the taskbar, while WS_EX_APPWINDOW puts it there even when it has an owner.
    DWORD ExStyle() const
    {
        switch (FForm->BorderStyle()) {
            case bsDialog:
                return WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
            case bsToolWindow:
            case bsSizeToolWin:
                return WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT;
            default:
                return WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
        }
    }

    // The window's outer rectangle for the form's client size, where its position says.
    void ApplyBounds()
    {
        HWND w = Window();
        RECT r{0, 0, FForm->Width(), FForm->Height()};
        // The rectangle grows outwards from the client area, so its left and top become negative
        // and the size must be taken as differences. With a 4-pixel frame and a 23-pixel caption,
        // a 400 by 300 client area gives (-4, -27, 404, 304), which is 408 by 331.
        AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongPtrA(w, GWL_STYLE)),
                           GetMenu(w) != nullptr,
                           static_cast<DWORD>(GetWindowLongPtrA(w, GWL_EXSTYLE)));
        const int width = r.right - r.left;
        const int height = r.bottom - r.top;
        int x = FForm->Left();
        int y = FForm->Top();
        RECT area{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
        switch (FForm->Position()) {
            case poScreenCenter:
                // For a work area from (0, 0) to (1024, 738) and a window of 408 by 331, this
                // gives x = 308 and y = 203.
                x = area.left + (area.right - area.left - width) / 2;
                y = area.top + (area.bottom - area.top - height) / 2;
                break;
            case poDefault:
            case poDefaultPosOnly:
                x = area.left + 40;
                y = area.top + 40;
                break;
            default:
                break;
        }
        // SetWindowPos sends WM_SIZE before it returns; the flag makes KeepClientSize ignore that
        // message.
        FResizing = true;
        SetWindowPos(w, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        FResizing = false;
    }

    // A person resized the window: the form's client size follows.
    void KeepClientSize(int width, int height, WPARAM kind)
    {
        // A minimized window reports an empty client area, which must not replace the size the
        // form returns to.
        if (FResizing || kind == SIZE_MINIMIZED || width <= 0 || height <= 0) return;
        if (width == FForm->Width() && height == FForm->Height()) return;
        FResizing = true;
        TCustomForm* form = FForm;
        Application->RunGuarded(form, [form, width, height] {
            form->SetBounds(form->Left(), form->Top(), width, height);
        });
        FResizing = false;
    }

    TCustomForm* FForm;
    std::vector<UINT> FMenuIds;
    // The child window that had the focus when the form was last deactivated; it may no longer
    // exist.
    HWND FFocus = nullptr;
    bool FResizing = false;
};
}  // namespace

std::unique_ptr<TUIPeer> TWin32Backend::MakeFormPeer(TCustomForm* form)
{
    return std::make_unique<TFormPeer>(*this, form);
}
