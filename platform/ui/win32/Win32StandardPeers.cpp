// Labels, edits, memos, buttons, check boxes, panels, docks, the status bar and the splitter.
// Buttons and check boxes do not change on their own (a click goes to ClickByUser, which
// sets the state); typing into an edit sets the control's text.
#include "platform/ui/win32/Win32Api.h"

#include <algorithm>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/SplitterDrag.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Toolbar97.h"
#include "platform/ui/win32/Win32Peer.h"

namespace {
// The system's line breaks for a multi-line text.
AnsiString WithCrLf(const AnsiString& text)
{
    // Puts '\r' before each '\n' that does not have one yet, so "a\nb\r\nc" becomes "a\r\nb\r\nc"
    // and a text that is already converted comes out unchanged. The reserve is a guess at one
    // break per 16 characters; a text with more breaks just makes the string grow.
    AnsiString out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

// Reads a window's text. The system may report a length larger than the text really is, so the
// string is cut to the count that was copied, which also drops the extra character kept for the
// terminator. A failed read gives an empty string.
AnsiString WindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    AnsiString text(static_cast<size_t>(length) + 1, '\0');
    const int got = GetWindowTextA(window, &text[0], length + 1);
    text.resize(static_cast<size_t>(std::max(0, got)));
    return text;
}

class TLabelPeer : public TWin32Peer {
public:
    TLabelPeer(TWin32Backend& backend, TLabel* label) : TWin32Peer(backend, label), FLabel(label) {}
    void Create(HWND parent) override
    {
        MakeWindow(0, "STATIC", FLabel->Caption().c_str(), WS_CHILD | Style(), parent);
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Options) {
            // Writing GWL_STYLE replaces the whole style, so WS_VISIBLE is carried over by hand;
            // without it a shown label would count as hidden after a change of its alignment.
            const LONG_PTR visible = GetWindowLongPtrA(Window(), GWL_STYLE) & WS_VISIBLE;
            SetWindowLongPtrA(Window(), GWL_STYLE, WS_CHILD | Style() | visible);
            // A new style does not repaint the text by itself.
            InvalidateRect(Window(), nullptr, TRUE);
            return;
        }
        TWin32Peer::Changed(what, detail);
    }

private:
    DWORD Style() const
    {
        switch (FLabel->Alignment()) {
            case taRightJustify:
                return SS_RIGHT;
            case taCenter:
                return SS_CENTER;
            default:
                return SS_LEFT;
        }
    }
    TLabel* FLabel;
};

// Read-only edits still let a person select and copy.
class TEditPeer : public TWin32Peer {
public:
    TEditPeer(TWin32Backend& backend, TEdit* edit) : TWin32Peer(backend, edit), FEdit(edit) {}
    void Create(HWND parent) override
    {
        MakeWindow(WS_EX_CLIENTEDGE, "EDIT", FEdit->Text().c_str(),
                   WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, parent);
    }
    // The text goes in before the selection: replacing an edit's text resets its selection, and a
    // range can only cover characters that are already there.
    void SyncAll() override
    {
        SyncText();
        SyncOptions();
        SyncSelection();
        TWin32Peer::SyncAll();
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Text)
            SyncText();
        else if (what == TUIChange::Options)
            SyncOptions();
        else if (what == TUIChange::Selection)
            SyncSelection();
        else
            TWin32Peer::Changed(what, detail);
    }
    void Command(WORD code, WORD) override
    {
        // Setting the window's text sends EN_CHANGE as well. SyncText does that inside a sync
        // scope, so only changes from outside the peer's own update get past this test to the
        // control.
        if (code != EN_CHANGE || Syncing()) return;
        TEdit* e = FEdit;
        const AnsiString value = WindowText(Window());
        // The text is read before the guarded call and captured by value, and the lambda holds the
        // control instead of the peer, so it uses nothing of this object while it runs.
        Application->RunGuarded(e, [e, value] { e->SetText(value); });
    }
    bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        if (msg == WM_SETFOCUS) {
            // The control learns of the focus here, but the message is still reported as
            // unhandled: the edit window needs it itself to show its caret.
            TEdit* e = FEdit;
            Application->RunGuarded(e, [e] { e->Enter(); });
        }
        return false;
    }

private:
    void SyncText()
    {
        // Typing arrives here again when SetText reports the change. The window then already holds
        // that text, and writing it once more would throw the caret back to the start.
        if (WindowText(Window()) == FEdit->Text()) return;
        TSyncScope sync(*this);
        SetWindowTextA(Window(), FEdit->Text().c_str());
    }
    void SyncOptions()
    {
        SendMessageA(Window(), EM_SETREADONLY, FEdit->ReadOnly(), 0);
        // The limit holds for typing and pasting, not for SetWindowTextA, so a longer text set by
        // the program is still shown whole. A MaxLength of 0 gives the system's own maximum.
        SendMessageA(Window(), EM_SETLIMITTEXT, FEdit->MaxLength(), 0);
    }
    void SyncSelection()
    {
        // EM_SETSEL takes a start and an end, not a length: SelStart 2 with SelLength 3 sends 2
        // and 5, which selects the third to the fifth character. A length of 0 just places the
        // caret.
        SendMessageA(Window(), EM_SETSEL, FEdit->SelStart(),
                     FEdit->SelStart() + FEdit->SelLength());
    }
    TEdit* FEdit;
};

class TMemoPeer : public TWin32Peer {
public:
    TMemoPeer(TWin32Backend& backend, TMemo* memo) : TWin32Peer(backend, memo), FMemo(memo) {}
    // The window starts out empty; SyncAll brings in the lines through SyncText, which converts
    // their breaks.
    void Create(HWND parent) override { MakeWindow(WS_EX_CLIENTEDGE, "EDIT", "", Style(), parent); }
    void SyncAll() override
    {
        SyncText();
        TWin32Peer::SyncAll();
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Text) {
            SyncText();
        } else if (what == TUIChange::Options) {
            // Word wrap and scroll bars are fixed when an edit window is made.
            SendMessageA(Window(), EM_SETREADONLY, FMemo->ReadOnly(), 0);
        } else {
            TWin32Peer::Changed(what, detail);
        }
    }

private:
    DWORD Style() const
    {
        // ES_NOHIDESEL keeps the selection visible while another window has the focus.
        DWORD style = WS_CHILD | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_NOHIDESEL;
        if (FMemo->ReadOnly()) style |= ES_READONLY;
        // A multi-line edit wraps at its right edge unless it may scroll sideways, so word wrap is
        // turned off by adding this style.
        if (!FMemo->WordWrap()) style |= ES_AUTOHSCROLL;
        const TScrollStyle bars = FMemo->ScrollBars();
        if (bars == ssVertical || bars == ssBoth) style |= WS_VSCROLL;
        if (bars == ssHorizontal || bars == ssBoth) style |= WS_HSCROLL;
        return style;
    }
    void SyncText()
    {
        TSyncScope sync(*this);
        // An edit window starts a new line at CR LF; a lone '\n' would not break the line. The
        // whole text is replaced on each call, without the comparison that TEditPeer makes.
        SetWindowTextA(Window(), WithCrLf(FMemo->Lines().Text()).c_str());
    }
    TMemo* FMemo;
};

class TButtonPeer : public TWin32Peer {
public:
    TButtonPeer(TWin32Backend& backend, TButton* button)
        : TWin32Peer(backend, button), FButton(button)
    {
    }
    void Create(HWND parent) override
    {
        MakeWindow(0, "BUTTON", FButton->Caption().c_str(), WS_CHILD | WS_TABSTOP | Style(),
                   parent);
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Options) {
            // BM_SETSTYLE switches between the default and the plain push button on the living
            // window; TRUE makes it redraw at once.
            SendMessageA(Window(), BM_SETSTYLE, Style(), TRUE);
            return;
        }
        TWin32Peer::Changed(what, detail);
    }
    void Command(WORD code, WORD) override
    {
        // Other notification codes of the button arrive here too and are dropped, so a focus
        // change, for example, cannot count as a click.
        if (code != BN_CLICKED) return;
        TButton* b = FButton;
        Application->RunGuarded(b, [b] { b->ClickByUser(); });
    }

private:
    DWORD Style() const { return FButton->Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON; }
    TButton* FButton;
};

class TCheckBoxPeer : public TWin32Peer {
public:
    TCheckBoxPeer(TWin32Backend& backend, TCheckBox* box) : TWin32Peer(backend, box), FBox(box) {}
    void Create(HWND parent) override
    {
        // BS_3STATE is the variant that does not advance its own mark: a click only sends
        // BN_CLICKED, and the mark moves when the control reports TUIChange::Checked and SyncState
        // runs. It can also show the grayed state, which a two-state box could not.
        DWORD style = WS_CHILD | WS_TABSTOP | BS_3STATE;
        // Here the alignment names the side of the text: taLeftJustify puts the caption to the
        // left of the box.
        if (FBox->Alignment() == taLeftJustify) style |= BS_LEFTTEXT;
        MakeWindow(0, "BUTTON", FBox->Caption().c_str(), style, parent);
    }
    void SyncAll() override
    {
        SyncState();
        TWin32Peer::SyncAll();
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Checked)
            SyncState();
        else
            TWin32Peer::Changed(what, detail);
    }
    void Command(WORD code, WORD) override
    {
        if (code != BN_CLICKED) return;
        TCheckBox* b = FBox;
        Application->RunGuarded(b, [b] { b->ClickByUser(); });
    }

private:
    // Draws the control's state; anything other than checked or grayed shows as unchecked.
    // BM_SETCHECK sends no BN_CLICKED, so this needs no sync scope and cannot loop back into
    // Command.
    void SyncState()
    {
        const WPARAM state = FBox->State() == cbChecked  ? BST_CHECKED
                             : FBox->State() == cbGrayed ? BST_INDETERMINATE
                                                         : BST_UNCHECKED;
        SendMessageA(Window(), BM_SETCHECK, state, 0);
    }
    TCheckBox* FBox;
};

// Panels and docks: our own window with a frame and a centred caption.
class TPanelPeer : public TWin32Peer {
public:
    // FPanel stays null when the control is not a TPanel, as for a dock. Such a control gets no
    // bevels, no caption and an inset of 0, and its WM_PAINT is left to the window's procedure.
    TPanelPeer(TWin32Backend& backend, TWinControl* control)
        : TWin32Peer(backend, control), FPanel(dynamic_cast<TPanel*>(control))
    {
    }
    void Create(HWND parent) override
    {
        // WS_EX_CONTROLPARENT lets the system's Tab navigation step into the child windows, and
        // WS_CLIPCHILDREN keeps the panel from painting over them.
        MakeWindow(WS_EX_CONTROLPARENT, TWin32Backend::HostClassName(), "",
                   WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, parent);
    }
    HWND ClientHost() const override { return Window(); }
    TRect ClientRect() const override
    {
        TRect r = TWin32Peer::ClientRect();
        const int inset = Inset();
        // Shrinks the area by the inset on all four sides. With an inset of 4, a client area of
        // 100 x 50 becomes (4, 4, 96, 46). At a width of 6 the right edge would be 2, left of the
        // left edge, so it is raised to 4 and the area is empty instead of reversed.
        return TRect(r.Left + inset, r.Top + inset, std::max(r.Left + inset, r.Right - inset),
                     std::max(r.Top + inset, r.Bottom - inset));
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Text || what == TUIChange::Options) {
            InvalidateRect(Window(), nullptr, TRUE);
            // An option such as the border or bevel width changes the inset and so the area the
            // children may use; repainting alone would leave them in their old places.
            if (auto* win = dynamic_cast<TWinControl*>(Control())) Backend().LayoutChildren(win);
            return;
        }
        TWin32Peer::Changed(what, detail);
    }
    bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        if (msg != WM_PAINT || !FPanel) return false;
        PAINTSTRUCT paint;
        // BeginPaint also marks the window as up to date. It must be paired with EndPaint on this
        // path, or the system would keep sending WM_PAINT.
        HDC dc = BeginPaint(Window(), &paint);
        RECT r;
        GetClientRect(Window(), &r);
        // The outer and the inner bevel are independent bits, so a raised outer and a lowered
        // inner edge can be drawn in one call. With neither set, no edge is drawn.
        UINT edge = 0;
        if (FPanel->BevelOuter() == bvRaised) edge |= BDR_RAISEDOUTER;
        if (FPanel->BevelOuter() == bvLowered) edge |= BDR_SUNKENOUTER;
        if (FPanel->BevelInner() == bvRaised) edge |= BDR_RAISEDINNER;
        if (FPanel->BevelInner() == bvLowered) edge |= BDR_SUNKENINNER;
        if (edge) DrawEdge(dc, &r, edge, BF_RECT);
        const AnsiString& caption = FPanel->Caption();
        if (!caption.empty()) {
            // The font comes from the backend and is not deleted here. The previous one is
            // selected back before EndPaint, so that the font is not left in use by the device
            // context.
            HGDIOBJ old = SelectObject(dc, Backend().FontOf(FPanel->Font()));
            SetBkMode(dc, TRANSPARENT);
            UINT format = DT_SINGLELINE | DT_VCENTER;
            format |= FPanel->Alignment() == taCenter         ? DT_CENTER
                      : FPanel->Alignment() == taRightJustify ? DT_RIGHT
                                                              : DT_LEFT;
            DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &r, format);
            SelectObject(dc, old);
        }
        EndPaint(Window(), &paint);
        // The paint is complete, so the window's own procedure must not see the message as well.
        result = 0;
        return true;
    }

private:
    int Inset() const
    {
        if (!FPanel) return 0;
        // The border counts once and each bevel that is present adds the bevel width: a border of
        // 2 with both bevels at width 1 gives 4.
        int inset = FPanel->BorderWidth();
        if (FPanel->BevelOuter() != bvNone) inset += FPanel->BevelWidth();
        if (FPanel->BevelInner() != bvNone) inset += FPanel->BevelWidth();
        return inset;
    }
    TPanel* FPanel;
};

class TDockPeer : public TPanelPeer {
public:
    TDockPeer(TWin32Backend& backend, TDock97* dock) : TPanelPeer(backend, dock), FDock(dock) {}
    // Toolbars sit in their dock by position and row, as large as their buttons.
    bool LayoutChildren() override
    {
        for (int i = 0; i < FDock->ControlCount(); ++i) {
            TControl* child = FDock->Controls(i);
            TWin32Peer* peer = Backend().PeerOf(child);
            auto* toolbar = dynamic_cast<TToolbar97*>(child);
            // Children without a peer, or that are not toolbars, keep their place.
            if (!peer || !toolbar) continue;
            const SIZE size = ToolbarExtent(peer);
            // The row number times the toolbar's own height gives its top, so rows line up when
            // the toolbars are equally high. A toolbar of 200 x 24 at position 100 in row 1 gets
            // (100, 24, 300, 48).
            peer->Place(TRect(toolbar->DockPos(), toolbar->DockRow() * size.cy,
                              toolbar->DockPos() + size.cx, (toolbar->DockRow() + 1) * size.cy));
        }
        return true;
    }

private:
    TDock97* FDock;
};

class TStatusBarPeer : public TWin32Peer {
public:
    TStatusBarPeer(TWin32Backend& backend, TStatusBar* bar) : TWin32Peer(backend, bar), FBar(bar) {}
    void Create(HWND parent) override
    {
        // By default a status bar sizes itself and moves to the bottom of its parent. These two
        // styles turn that off, so that the bounds come from the control.
        MakeWindow(0, STATUSCLASSNAMEA, "", WS_CHILD | CCS_NORESIZE | CCS_NOPARENTALIGN, parent);
    }
    void SyncAll() override
    {
        SyncPanels();
        TWin32Peer::SyncAll();
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Text || what == TUIChange::Items || what == TUIChange::Options)
            SyncPanels();
        else
            TWin32Peer::Changed(what, detail);
        // The bounds go to the base class first; the parts are laid out after that.
        if (what == TUIChange::Bounds) SyncPanels();
    }

private:
    void SyncPanels()
    {
        HWND w = Window();
        // A bar without panels is shown in simple mode too, with its Text in place of SimpleText.
        const bool simple = FBar->SimplePanel() || FBar->PanelCount() == 0;
        SendMessageA(w, SB_SIMPLE, simple, 0);
        if (simple) {
            const AnsiString& text = FBar->SimplePanel() ? FBar->SimpleText() : FBar->Text();
            // Part 255 is the one that a status bar shows in simple mode.
            SendMessageA(w, SB_SETTEXTA, 255 | SBT_NOBORDERS,
                         reinterpret_cast<LPARAM>(text.c_str()));
            return;
        }
        std::vector<int> edges;
        int right = 0;
        for (int i = 0; i < FBar->PanelCount(); ++i) {
            right += FBar->Panels(i).Width;
            // The system wants right edges, not widths, so the widths are summed up. The last edge
            // is -1, which stretches that part to the end of the bar: widths 50, 80 and 100 give
            // 50, 130 and -1.
            edges.push_back(i + 1 == FBar->PanelCount() ? -1 : right);
        }
        // The parts must exist before their texts are set below.
        SendMessageA(w, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
        for (int i = 0; i < FBar->PanelCount(); ++i) {
            const TStatusPanel& panel = FBar->Panels(i);
            // A tab before the text centres it, two right-align it.
            AnsiString text = panel.Alignment == taCenter         ? "\t" + panel.Text
                              : panel.Alignment == taRightJustify ? "\t\t" + panel.Text
                                                                  : panel.Text;
            SendMessageA(w, SB_SETTEXTA, i, reinterpret_cast<LPARAM>(text.c_str()));
        }
    }
    TStatusBar* FBar;
};

// Dragging it resizes the control it adjoins.
class TSplitterPeer : public TWin32Peer {
public:
    TSplitterPeer(TWin32Backend& backend, TSplitter* splitter)
        : TWin32Peer(backend, splitter), FSplitter(splitter)
    {
    }
    void Create(HWND parent) override
    {
        MakeWindow(0, TWin32Backend::HostClassName(), "", WS_CHILD, parent);
    }
    bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override
    {
        switch (msg) {
            case WM_SETCURSOR:
                ::SetCursor(LoadCursorA(
                    nullptr, reinterpret_cast<LPCSTR>(
                                 TSplitterDrag::Horizontal(FSplitter) ? IDC_SIZEWE : IDC_SIZENS)));
                // Answering TRUE and stopping here keeps the default handling from putting the
                // class cursor back.
                result = TRUE;
                return true;
            case WM_LBUTTONDOWN:
                // The capture is taken only when a drag really starts. It brings in the moves
                // outside this narrow window, which a quick drag soon leaves.
                if (FDrag.Start(Backend(), FSplitter, CursorPoint())) SetCapture(Window());
                result = 0;
                return true;
            case WM_MOUSEMOVE:
                // Plain hovering sends moves too; they count only during a drag that still owns
                // the mouse.
                if (FDrag.Dragging() && GetCapture() == Window()) {
                    const TPoint at = CursorPoint();
                    Application->RunGuarded(FSplitter, [this, at] { FDrag.MoveTo(at); });
                }
                result = 0;
                return true;
            case WM_LBUTTONUP:
            case WM_CAPTURECHANGED:
                // ReleaseCapture sends WM_CAPTURECHANGED, which enters this same case again before
                // the call returns. By then the window no longer has the capture, so it is not
                // released twice, but End runs twice for one button release. Losing the capture to
                // another window ends the drag through here as well.
                if (GetCapture() == Window()) ReleaseCapture();
                FDrag.End();
                result = 0;
                return true;
            default:
                return false;
        }
    }

private:
    // Gives the mouse in screen coordinates. The splitter's window may itself move while it is
    // dragged, and positions relative to it would shift along.
    static TPoint CursorPoint()
    {
        POINT p;
        GetCursorPos(&p);
        return TPoint(p.x, p.y);
    }

    TSplitter* FSplitter;
    TSplitterDrag FDrag;
};

// Any other control: a plain window of ours that holds its children.
class TGenericPeer : public TPanelPeer {
public:
    using TPanelPeer::TPanelPeer;
};
}  // namespace

std::unique_ptr<TUIPeer> TWin32Backend::MakeStandardPeer(TControl* control)
{
    // TWinControl, the broadest kind, stands last: a dock, for one, is also a TWinControl, so
    // narrower kinds belong ahead of it. Panels have no entry of their own; they take
    // TGenericPeer, whose base class finds the TPanel by its cast.
    return MakePeerOfKind(*this, control, TPeerKind<TLabel, TLabelPeer>(),
                          TPeerKind<TEdit, TEditPeer>(), TPeerKind<TMemo, TMemoPeer>(),
                          TPeerKind<TButton, TButtonPeer>(), TPeerKind<TCheckBox, TCheckBoxPeer>(),
                          TPeerKind<TStatusBar, TStatusBarPeer>(), TPeerKind<TDock97, TDockPeer>(),
                          TPeerKind<TSplitter, TSplitterPeer>(),
                          TPeerKind<TWinControl, TGenericPeer>());
}
