// What every drawing backend does the same way, whatever toolkit draws: it keeps one peer per
// shown control, makes a form's peers (with those of all its controls) when the form is first
// shown, routes each reported change to the peer it concerns, drops a peer with its control,
// lays out aligned children, runs modal forms until their result is set, and rebuilds menu bars
// from the loop. A toolkit's backend derives from it and adds only what draws or reads the
// toolkit: its peers, its loop, its timers, menus and pictures.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/AlignLayout.h"
#include "platform/ui/Backend.h"

class TControl;
class TWinControl;
class TCustomForm;
class TCustomImageList;
class TCustomTreeView;
class TCustomListView;
class TMenu;
class TMenuItem;
class TPageControl;
class TTabSheet;
class TToolbar97;
class TPeerBackend;

// A peer draws one control with the toolkit's window or widget. The base class handles what
// every control has (visibility, enabled state, font, colour, hint, text, bounds); each kind of
// control adds its own state and turns its window's input into the control's input entry
// points.
class TUIPeer {
public:
    TUIPeer(TPeerBackend& backend, TControl* control) : FBackend(backend), FControl(control) {}
    virtual ~TUIPeer() = default;
    TUIPeer(const TUIPeer&) = delete;
    TUIPeer& operator=(const TUIPeer&) = delete;

    TControl* Control() const { return FControl; }

    // Takes its place inside the parent peer's client host (null: a form, a window of its
    // own); false when its window could not be made.
    virtual bool Open(TUIPeer* parent) = 0;
    // Its window still exists (a toolkit may delete it with an old parent's).
    virtual bool Exists() const = 0;
    // Peers of child controls can be made inside it now.
    virtual bool TakesChildren() const = 0;
    // It has a client area that holds children (forms, panels, docks, tab sheets ...).
    virtual bool HasClientHost() const = 0;
    // The client area inside the host, in the host's coordinates.
    virtual TRect ClientRect() const = 0;
    // Lays out its children itself (tabs, docks); false: the aligned layout does.
    virtual bool LayoutChildren() { return false; }
    // What it asks of its parent's aligned layout: by default its control's alignment, bounds
    // and visibility.
    virtual TAlignRequest LayoutRequest() const;

    // Applies the whole state (after the peer and its children were made): by default what
    // every control has.
    virtual void SyncAll();
    // By default a change of what every control has: a control shown, hidden or moved has its
    // parent laid out anew.
    virtual void Changed(TUIChange what, const TUIChangeDetail& detail);
    // A toolbar's peer draws its buttons anew when one of them changed, came or went.
    virtual void ToolbarItemChanged(TControl* item, TUIChange what) {}
    // A form's peer builds its menu bar anew.
    virtual void RebuildMenuBar() {}

    // The parent whose layout holds this peer (kept, since the control may already have left).
    TWinControl* LaidOutIn() const { return FLaidOutIn; }
    void SetLaidOutIn(TWinControl* parent) { FLaidOutIn = parent; }
    // The rectangle the layout gave this peer, and putting it there.
    const TRect& LaidOut() const { return FLaidOut; }
    void Place(const TRect& r)
    {
        FLaidOut = r;
        Move(r);
    }

protected:
    TPeerBackend& Backend() const { return FBackend; }
    // Moves its window to the rectangle, in the parent host's coordinates.
    virtual void Move(const TRect& r) = 0;
    // Draw one part of what every control has, as the control has it now.
    virtual void ApplyVisible() = 0;
    virtual void ApplyEnabled() = 0;
    virtual void ApplyFont() = 0;
    virtual void ApplyColor() {}
    virtual void ApplyHint() {}
    virtual void ApplyText() {}

private:
    TPeerBackend& FBackend;
    TControl* FControl;
    TWinControl* FLaidOutIn = nullptr;
    TRect FLaidOut;
};

class TPeerBackend : public TUIBackend {
public:
    ~TPeerBackend() override;

    // The peer of a component (null when it is not shown yet).
    TUIPeer* PeerOf(const TComponent* component) const;
    // Makes the peer of a form (with those of its controls) or of a control whose parent has
    // one; null when the control cannot have one yet.
    TUIPeer* EnsurePeer(TControl* control);
    // Places the children of a control inside its client area.
    void LayoutChildren(TWinControl* control);
    // The visible sibling with the same alignment that the layout placed right next to the
    // control, on the side it is aligned to (what a splitter resizes).
    TControl* AdjoiningSibling(const TControl* control) const;

    // A key pressed in a window of ours: the control's key entry point. Returns false for keys
    // the toolkit keeps (focus movement, modifier keys alone, and when textKeys is false the
    // keys that edit text).
    bool RouteKey(TWinControl* control, WORD vk, TShiftState shift, bool textKeys);
    // A menu item's caption with its short-cut after a tab (the form's key handling fires
    // short-cuts: the menu only shows them).
    static AnsiString MenuText(const TMenuItem* item);

    // Times the peers rebuilt a whole tree or list (tests see that brackets draw once).
    int RebuildCount() const { return FRebuildCount; }
    void CountRebuild() { ++FRebuildCount; }

    // TUIBackend
    void Changed(TComponent* component, TUIChange what, const TUIChangeDetail& detail) override;
    void Destroying(TComponent* component) override;
    void ShowModal(TCustomForm* form) override;

protected:
    // A modal form's loop: runs until Ended is set or the form's ModalResult is not mrNone.
    struct TModalLoop {
        TCustomForm* Form;
        bool Ended = false;
    };

    // The peers of each kind of control (toolbar buttons and separators have none: their
    // toolbar's peer draws them).
    virtual std::unique_ptr<TUIPeer> MakeFormPeer(TCustomForm* form) = 0;
    virtual std::unique_ptr<TUIPeer> MakeTreePeer(TCustomTreeView* tree) = 0;
    virtual std::unique_ptr<TUIPeer> MakeListPeer(TCustomListView* list) = 0;
    virtual std::unique_ptr<TUIPeer> MakePageControlPeer(TPageControl* pages) = 0;
    virtual std::unique_ptr<TUIPeer> MakeTabSheetPeer(TTabSheet* sheet) = 0;
    virtual std::unique_ptr<TUIPeer> MakeToolbarPeer(TToolbar97* toolbar) = 0;
    // Labels, edits, memos, buttons, check boxes, panels, docks, the status bar and splitter.
    virtual std::unique_ptr<TUIPeer> MakeStandardPeer(TControl* control) = 0;

    // Runs the toolkit's loop for a modal form, as TModalLoop says; and wakes it once Ended
    // was set, so that it sees it.
    virtual void RunModalLoop(TModalLoop& loop) = 0;
    virtual void WakeModalLoop(TModalLoop& loop) = 0;
    // The forms shown modally now, the innermost last.
    std::vector<TCustomForm*> ModalForms() const;
    // The forms that have a peer.
    std::vector<TCustomForm*> ShownForms() const;

    // Asks the loop to call RebuildMenuBars soon: a menu bar is rebuilt from the loop, never
    // while one of its menus is handling a choice.
    virtual void PostMenuRebuild() = 0;
    void RebuildMenuBars();
    // A change of one menu item; true when the toolkit drew it in place, false when the menu
    // bar is to be rebuilt.
    virtual bool MenuItemChanged(const TMenuItem* item, TUIChange what) { return false; }
    // An image list's entries changed: by default every peer draws its pictures anew.
    virtual void ImageListChanged(const TCustomImageList* images) { RedrawPictures(); }
    void RedrawPictures();
    // A control left the parent: the parent lays out the rest (now, by default).
    virtual void LayoutAfterRemoval(TWinControl* parent) { LayoutChildren(parent); }

    // What the toolkit keeps for a component that is being destroyed.
    virtual void TimerDestroying(TTimer* timer) {}
    virtual void MenuItemDestroying(TMenuItem* item) {}
    virtual void ImageListDestroying(const TCustomImageList* images) {}

    // Drops every peer (a toolkit's backend does so before it frees what its peers use).
    void DropAllPeers() { FPeers.clear(); }

private:
    std::unique_ptr<TUIPeer> MakePeer(TControl* control);
    void ControlChanged(TControl* control, TUIChange what, const TUIChangeDetail& detail);
    void ParentChanged(TControl* control);
    void MenuChanged(TMenu* menu, TUIChange what, const TMenuItem* item);
    void DropPeerTree(TControl* control);
    void EndModalLoops(const TCustomForm* form);

    std::unordered_map<const TComponent*, std::unique_ptr<TUIPeer>> FPeers;
    std::vector<TModalLoop*> FModalLoops;
    bool FMenuRebuildPending = false;
    int FRebuildCount = 0;
};

// A backend's peers of the standard controls, as a list: TPeerKind<control class, peer class>
// for each, the most derived class first. MakePeerOfKind makes the peer of the first kind whose
// class the control is of, or none when no kind fits.
template <class Control, class Peer>
struct TPeerKind {
};

template <class Backend, class Control, class Peer, class... Kinds>
std::unique_ptr<TUIPeer> MakePeerOfKind(Backend& backend, TControl* control,
                                        TPeerKind<Control, Peer>, Kinds... kinds)
{
    if (auto* typed = dynamic_cast<Control*>(control))
        return std::make_unique<Peer>(backend, typed);
    if constexpr (sizeof...(Kinds) > 0)
        return MakePeerOfKind(backend, control, kinds...);
    else
        return nullptr;
}
