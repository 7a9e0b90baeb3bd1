/*
 * Keeps the map from components to peers in step with the controls and passes work between them.
 * Changed sorts reports by component class; control reports then go to the control's own peer, to
 * a toolbar's peer, or to the code that makes and drops peers. EnsurePeer builds from the parent
 * inwards, then applies state and lays out, while DropPeerTree takes children away first. Modal
 * loops live on the stack of ShowModal, and FModalLoops lets other calls find and end them.
 */
#include "platform/ui/PeerBackend.h"

#include <algorithm>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Toolbar97.h"
#include "platform/ui/TreeView.h"

namespace {
bool IsToolbarItem(const TControl* control)
{
    return dynamic_cast<const TToolbarButton97*>(control) ||
           dynamic_cast<const TToolbarSep97*>(control);
}

// Keys that an edit box keeps for itself even with Ctrl: copy, paste, undo, word moves.
bool IsEditingKey(WORD vk, TShiftState shift)
{
    // Alt combinations go to the control, even with Ctrl held as well.
    if (shift & ssAlt) return false;
    // Without Ctrl, all but F1 to F12, Enter and Escape stay with the edit box: a plain A or an
    // arrow key is kept, F5 is routed. With Ctrl only the keys listed below are kept, so Ctrl+C
    // stays and Ctrl+S is routed.
    if (!(shift & ssCtrl))
        return !(vk >= VK_F1 && vk <= VK_F12) && vk != VK_RETURN && vk != VK_ESCAPE;
    switch (vk) {
        case 'A':
        case 'C':
        case 'V':
        case 'X':
        case 'Z':
        case 'Y':
        case VK_INSERT:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_BACK:
        case VK_DELETE:
            return true;
        default:
            return false;
    }
}
}  // namespace

TAlignRequest TUIPeer::LayoutRequest() const
{
    TAlignRequest request;
    request.Align = FControl->Align();
    request.Bounds = FControl->BoundsRect();
    request.Visible = FControl->Visible();
    return request;
}

void TUIPeer::SyncAll()
{
    if (!Exists()) return;
    ApplyFont();
    ApplyColor();
    ApplyEnabled();
    ApplyHint();
    // Visibility comes last, after font, colour, enabled state and hint have been applied.
    ApplyVisible();
}

void TUIPeer::Changed(TUIChange what, const TUIChangeDetail& detail)
{
    if (!Exists()) return;
    switch (what) {
        case TUIChange::Visible:
            ApplyVisible();
            // Visibility and bounds are part of the layout request, so the whole parent is laid
            // out again, siblings included. FLaidOutIn is null until a parent has been set for
            // this peer.
            if (FLaidOutIn) FBackend.LayoutChildren(FLaidOutIn);
            break;
        case TUIChange::Bounds:
            if (FLaidOutIn) FBackend.LayoutChildren(FLaidOutIn);
            break;
        case TUIChange::Enabled:
            ApplyEnabled();
            break;
        case TUIChange::Font:
            ApplyFont();
            break;
        case TUIChange::Color:
            ApplyColor();
            break;
        case TUIChange::Hint:
            ApplyHint();
            break;
        case TUIChange::Text:
            ApplyText();
            break;
        default:
            break;
    }
}

TPeerBackend::~TPeerBackend() = default;

// ---------------------------------------------------------------------------------------------
// Peers

TUIPeer* TPeerBackend::PeerOf(const TComponent* component) const
{
    auto it = FPeers.find(component);
    return it == FPeers.end() ? nullptr : it->second.get();
}

std::unique_ptr<TUIPeer> TPeerBackend::MakePeer(TControl* control)
{
    if (auto* form = dynamic_cast<TCustomForm*>(control)) return MakeFormPeer(form);
    if (auto* tree = dynamic_cast<TCustomTreeView*>(control)) return MakeTreePeer(tree);
    if (auto* list = dynamic_cast<TCustomListView*>(control)) return MakeListPeer(list);
    if (auto* pages = dynamic_cast<TPageControl*>(control)) return MakePageControlPeer(pages);
    if (auto* sheet = dynamic_cast<TTabSheet*>(control)) return MakeTabSheetPeer(sheet);
    if (auto* toolbar = dynamic_cast<TToolbar97*>(control)) return MakeToolbarPeer(toolbar);
    // Must come before the standard fallback: null tells EnsurePeer that the item has no peer of
    // its own.
    if (IsToolbarItem(control)) return nullptr;
    return MakeStandardPeer(control);
}

// Safe to call repeatedly: a peer whose window exists is returned as it is, and one whose window
// has gone is replaced. It calls itself for the children, so one call on a form makes the peers of
// its whole control tree.
TUIPeer* TPeerBackend::EnsurePeer(TControl* control)
{
    if (!control) return nullptr;
    if (TUIPeer* existing = PeerOf(control)) {
        if (existing->Exists()) return existing;
        FPeers.erase(control);  // its window went with an old parent's
    }
    TUIPeer* parentPeer = nullptr;
    if (!dynamic_cast<TCustomForm*>(control)) {
        parentPeer = control->Parent() ? PeerOf(control->Parent()) : nullptr;
        // A control whose parent is not ready gets null, not an error; it is tried again when the
        // parent's own EnsurePeer walks its children.
        if (!parentPeer || !parentPeer->TakesChildren()) return nullptr;
    }
    std::unique_ptr<TUIPeer> made = MakePeer(control);
    if (!made) return nullptr;
    TUIPeer* peer = made.get();
    // Entered in the map before the children are made, because each child finds its parent's peer
    // through PeerOf. The raw pointer stays valid while the recursion adds entries, since the map
    // holds the peers by unique_ptr.
    FPeers[control] = std::move(made);
    if (!peer->Open(parentPeer)) {
        FPeers.erase(control);
        return nullptr;
    }
    auto* win = dynamic_cast<TWinControl*>(control);
    if (win)
        for (int i = 0; i < win->ControlCount(); ++i) EnsurePeer(win->Controls(i));
    peer->SyncAll();
    // Layout needs the children's peers, so it comes after the loop above; at the innermost level
    // it runs first, and the outer controls follow.
    if (win) LayoutChildren(win);
    return peer;
}

void TPeerBackend::DropPeerTree(TControl* control)
{
    // Children go before their parent, so a child's peer is destroyed while the parent's peer
    // still exists. Erasing a control without a peer, such as a toolbar button, does nothing.
    if (auto* win = dynamic_cast<TWinControl*>(control))
        for (int i = 0; i < win->ControlCount(); ++i) DropPeerTree(win->Controls(i));
    FPeers.erase(control);
}

void TPeerBackend::LayoutChildren(TWinControl* control)
{
    // Looked up first: the control may be one that has gone (a host resized on its way out).
    TUIPeer* peer = PeerOf(control);
    if (!peer || !peer->HasClientHost()) return;
    // True means that the peer has placed its children itself, and the aligned layout must not
    // move them again.
    if (peer->LayoutChildren()) return;
    const TRect client = peer->ClientRect();
    std::vector<TAlignRequest> requests;
    std::vector<TUIPeer*> children;
    for (int i = 0; i < control->ControlCount(); ++i) {
        TUIPeer* childPeer = PeerOf(control->Controls(i));
        // A skipped child is left out of both lists, which keeps them parallel: the rectangle at
        // position i is given to the peer at position i.
        if (!childPeer || !childPeer->Exists() || childPeer->LaidOutIn() != control) continue;
        requests.push_back(childPeer->LayoutRequest());
        children.push_back(childPeer);
    }
    const std::vector<TRect> rects = AlignRects(client, requests);
    for (size_t i = 0; i < rects.size(); ++i) children[i]->Place(rects[i]);
}

TControl* TPeerBackend::AdjoiningSibling(const TControl* control) const
{
    TWinControl* parent = control->Parent();
    TUIPeer* own = PeerOf(control);
    if (!parent || !own) return nullptr;
    const TRect me = own->LaidOut();
    const TAlign align = control->Align();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        TUIPeer* peer = PeerOf(c);
        if (c == control || !peer || !c->Visible() || c->Align() != align) continue;
        const TRect r = peer->LaidOut();
        // Neighbours are found by touching edges, not by order in the parent. For alLeft, a panel
        // laid out from 0 to 200 adjoins a splitter whose Left is 200. Other alignments match
        // nothing, so the result is null.
        const bool adjoins =
            (align == alLeft && r.Right == me.Left) || (align == alRight && r.Left == me.Right) ||
            (align == alTop && r.Bottom == me.Top) || (align == alBottom && r.Top == me.Bottom);
        if (adjoins) return c;
    }
    return nullptr;
}

bool TPeerBackend::RouteKey(TWinControl* control, WORD vk, TShiftState shift, bool textKeys)
{
    if (vk == 0 || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_TAB)
        return false;
    if (!textKeys && IsEditingKey(vk, shift)) return false;
    // True means only that the key was passed on, not that the control made use of it. The handler
    // runs inside RunGuarded, as clicks on tabs do.
    Application->RunGuarded(control, [control, vk, shift] { control->PressKey(vk, shift); });
    return true;
}

AnsiString TPeerBackend::MenuText(const TMenuItem* item)
{
    AnsiString text = item->Caption();
    const AnsiString shortCut = ShortCutToText(item->ShortCut());
    // A caption "Save" with the short-cut text "Ctrl+S" becomes the two joined by a tab character;
    // without a short-cut there is no tab.
    if (!shortCut.empty()) text += "\t" + shortCut;
    return text;
}

// ---------------------------------------------------------------------------------------------
// State changes

void TPeerBackend::Changed(TComponent* component, TUIChange what, const TUIChangeDetail& detail)
{
    // Menus, controls and image lists are the kinds handled; a report from another component is
    // ignored.
    if (auto* menu = dynamic_cast<TMenu*>(component)) {
        MenuChanged(menu, what, detail.MenuItem());
        return;
    }
    if (auto* control = dynamic_cast<TControl*>(component)) {
        ControlChanged(control, what, detail);
        return;
    }
    if (auto* images = dynamic_cast<TCustomImageList*>(component)) ImageListChanged(images);
}

void TPeerBackend::ControlChanged(TControl* control, TUIChange what, const TUIChangeDetail& detail)
{
    // Handled before any peer is told, since the control's present peer may have to be dropped.
    if (what == TUIChange::Parent) {
        ParentChanged(control);
        return;
    }
    if (IsToolbarItem(control)) {
        // The item has no peer, so its toolbar's peer is told; without one there is nothing drawn
        // to update.
        if (TUIPeer* toolbar = control->Parent() ? PeerOf(control->Parent()) : nullptr)
            toolbar->ToolbarItemChanged(control, what);
        return;
    }
    auto* form = dynamic_cast<TCustomForm*>(control);
    if (form && what == TUIChange::ModalResult) {
        EndModalLoops(form);
        return;
    }
    if (form && what == TUIChange::Visible) {
        // The first showing makes the peers, and SyncAll has then applied visibility, so the
        // change is not passed on again.
        if (form->Visible() && !PeerOf(form)) {
            EnsurePeer(form);  // made with every control, and shown
            return;
        }
        // Hiding a form also ends its modal loop; control then goes on below so that the peer
        // hides the window.
        if (!form->Visible()) EndModalLoops(form);
    }
    if (TUIPeer* peer = PeerOf(control)) peer->Changed(what, detail);
}

void TPeerBackend::ParentChanged(TControl* control)
{
    if (IsToolbarItem(control)) {
        // Whichever toolbar had it or has it now draws its buttons anew.
        for (auto& entry : FPeers) entry.second->ToolbarItemChanged(control, TUIChange::Parent);
        return;
    }
    if (dynamic_cast<TCustomForm*>(control)) return;  // forms stay windows of their own
    if (TUIPeer* peer = PeerOf(control)) {
        // Read before the drop, which destroys the peer. The control's Parent may already be the
        // new one, so it can't tell which layout lost a child.
        TWinControl* old = peer->LaidOutIn();
        DropPeerTree(control);
        if (old) LayoutAfterRemoval(old);
    }
    if (control->Parent() && PeerOf(control->Parent())) {
        EnsurePeer(control);
        // EnsurePeer lays out what is inside the control; its new parent must still make room for
        // the control itself.
        LayoutChildren(control->Parent());
    }
}

void TPeerBackend::Destroying(TComponent* component)
{
    // Modal loops of the form are ended first, before its peers are dropped below.
    if (auto* form = dynamic_cast<TCustomForm*>(component)) EndModalLoops(form);
    if (auto* timer = dynamic_cast<TTimer*>(component)) {
        TimerDestroying(timer);
        return;
    }
    if (auto* item = dynamic_cast<TMenuItem*>(component)) {
        MenuItemDestroying(item);
        return;
    }
    if (auto* images = dynamic_cast<TCustomImageList*>(component)) {
        ImageListDestroying(images);
        return;
    }
    if (auto* control = dynamic_cast<TControl*>(component)) DropPeerTree(control);
    FPeers.erase(component);
}

void TPeerBackend::RedrawPictures()
{
    // Pictures are looked up when drawn: the views that use the list draw anew.
    for (auto& entry : FPeers) entry.second->Changed(TUIChange::Picture, {});
}

// ---------------------------------------------------------------------------------------------
// Menus

void TPeerBackend::MenuChanged(TMenu* menu, TUIChange what, const TMenuItem* item)
{
    if (item && MenuItemChanged(item, what)) return;
    // Only main menus have a bar to rebuild. The pending flag joins several changes into one
    // request: ten items changed before the loop runs cause one rebuild.
    if (!dynamic_cast<TMainMenu*>(menu) || FMenuRebuildPending) return;
    FMenuRebuildPending = true;
    PostMenuRebuild();
}

void TPeerBackend::RebuildMenuBars()
{
    // Cleared before the rebuild, so that a change reported while it runs posts a new request.
    FMenuRebuildPending = false;
    for (auto& entry : FPeers) entry.second->RebuildMenuBar();
}

// ---------------------------------------------------------------------------------------------
// Modal forms

void TPeerBackend::ShowModal(TCustomForm* form)
{
    // A form that is not visible returns at once: this call does not show it, the caller must have
    // done so.
    if (!EnsurePeer(form) || !form->Visible()) return;
    TModalLoop loop{form};
    FModalLoops.push_back(&loop);
    struct TForget {
        std::vector<TModalLoop*>& Loops;
        TModalLoop* Loop;
        // Runs also when the loop is left by an exception, so no pointer to the dead local stays
        // in the list. It removes its own entry by value, wherever that stands.
        ~TForget() { Loops.erase(std::remove(Loops.begin(), Loops.end(), Loop), Loops.end()); }
    } forget{FModalLoops, &loop};
    RunModalLoop(loop);
}

void TPeerBackend::EndModalLoops(const TCustomForm* form)
{
    for (TModalLoop* loop : FModalLoops)
        if (loop->Form == form && !loop->Ended) {
            loop->Ended = true;
            WakeModalLoop(*loop);
        }
}

std::vector<TCustomForm*> TPeerBackend::ModalForms() const
{
    std::vector<TCustomForm*> forms;
    for (const TModalLoop* loop : FModalLoops) forms.push_back(loop->Form);
    return forms;
}

std::vector<TCustomForm*> TPeerBackend::ShownForms() const
{
    std::vector<TCustomForm*> forms;
    // The map is unordered, so callers can't rely on the order of the forms.
    for (const auto& entry : FPeers)
        if (auto* form = dynamic_cast<TCustomForm*>(entry.second->Control())) forms.push_back(form);
    return forms;
}
