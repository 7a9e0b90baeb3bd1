// The common-controls backend of the NT flavour: draws the window classes' state with the
// system's windows (tree view, report list view, tab control, toolbar, status bar, menus) and
// runs them on the Windows message loop. Peers (one per shown control) are made when a form is
// first shown, with those of all its controls; a person's input reaches the classes' input
// entry points, which change the state, which the peers then draw. The system's controls never
// change the state on their own.
#pragma once

#include "platform/ui/win32/Win32Api.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/Backend.h"

class TControl;
class TWinControl;
class TFont;
class TMenu;
class TMenuItem;
class TCustomImageList;
class TWin32Peer;

class TWin32Backend : public TUIBackend {
public:
    // Registers the window classes, installs itself as the application's backend; the
    // destructor puts back the one that does nothing.
    explicit TWin32Backend(HINSTANCE instance);
    ~TWin32Backend() override;

    HINSTANCE Instance() const { return FInstance; }
    // The peer of a component (null when it is not shown yet) and its window.
    TWin32Peer* PeerOf(const TComponent* component) const;
    HWND WindowOf(const TComponent* component) const;
    // Makes the peer of a form (with those of its controls) or of a control whose parent has
    // one; null when the control cannot have one yet.
    TWin32Peer* EnsurePeer(TControl* control);
    // The peer that owns the window (or the nearest window above it that has one).
    TWin32Peer* PeerOfWindow(HWND window) const;
    void RegisterWindow(HWND window, TWin32Peer* peer);
    void UnregisterWindow(HWND window);

    // Places the children of a control inside its client area.
    void LayoutChildren(TWinControl* control);
    // A key pressed in a window of ours: the control's key entry point. Returns false for keys
    // the system keeps (focus movement, modifier keys alone, and when textKeys is false the keys
    // that edit text).
    bool RouteKey(TWinControl* control, WORD vk, bool textKeys);

    HFONT FontOf(const TFont& font);
    // The system image list that draws the image list's entries (null for none); made on first
    // use and made again after the image list changes.
    HIMAGELIST ImageListOf(const TCustomImageList* images);
    // Every stock picture, at the index of its TStockPicture.
    HIMAGELIST StockPictures();

    // Menus: a menu (bar or popup) holding the item's sub-items; commands chosen in it come
    // back as their ids.
    HMENU BuildMenu(TMenuItem* parent, bool popup, std::vector<UINT>& ids);
    void ForgetMenuIds(std::vector<UINT>& ids);
    TMenuItem* MenuItemOfCommand(UINT id) const;

    // The hourglass is up: windows show it instead of their own cursor.
    bool Waiting() const { return FWaiting; }
    // Times a peer rebuilt a whole tree or list (tests see that brackets draw once).
    int RebuildCount() const { return FRebuildCount; }
    void CountRebuild() { ++FRebuildCount; }

    // Handles one message as the loop does (keys go to the classes first).
    void Dispatch(MSG& msg);

    // TUIBackend
    void Changed(TComponent* component, TUIChange what, const TUIChangeDetail& detail) override;
    void Destroying(TComponent* component) override;
    void RunMessageLoop() override;
    void QuitMessageLoop() override;
    void ProcessMessages() override;
    void MessagesPosted() override;
    void StartTimer(TTimer* timer, unsigned interval) override;
    void StopTimer(TTimer* timer) override;
    int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) override;
    void ShowModal(TCustomForm* form) override;
    void PopupMenu(TPopupMenu* menu, int x, int y) override;
    void SetCursor(TCursor cursor) override;
    void ListFonts(TStringList& fonts) override;
    bool ClientOrigin(const TControl* control, TPoint& origin) override;

    // The window procedure of the windows this backend makes for forms, panels, docks, tab
    // sheets and splitters: notifications and commands of child controls go to their peers.
    static LRESULT CALLBACK HostProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    // The class name of those windows.
    static const char* HostClassName() { return "VantorelHost"; }

private:
    struct TModalLoop {
        TCustomForm* Form;
        bool Ended;
    };
    static LRESULT CALLBACK ServiceProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    void ControlChanged(TControl* control, TUIChange what, const TUIChangeDetail& detail);
    void ParentChanged(TControl* control);
    void MenuChanged(TMenu* menu);
    void RebuildMenuBars();
    void DropPeerTree(TControl* control);
    void EndModalLoops(const TCustomForm* form);
    HWND ActiveWindow() const;

    HINSTANCE FInstance;
    HWND FService = nullptr;  // a hidden window: timers, posted messages, menu rebuilds
    std::unordered_map<const TComponent*, std::unique_ptr<TWin32Peer>> FPeers;
    std::unordered_map<HWND, TWin32Peer*> FWindows;
    std::unordered_map<UINT_PTR, TTimer*> FTimerOfId;
    std::unordered_map<const TTimer*, UINT_PTR> FIdOfTimer;
    UINT_PTR FNextTimerId = 1;
    std::unordered_map<UINT, TMenuItem*> FMenuItems;
    UINT FNextMenuId = 100;
    std::map<std::vector<int>, HFONT> FFonts;
    std::unordered_map<const TCustomImageList*, HIMAGELIST> FImageLists;
    HIMAGELIST FStockPictures = nullptr;
    std::vector<TModalLoop*> FModalLoops;
    bool* FQuitFlag = nullptr;  // the innermost main loop's
    bool FPostPending = false;
    bool FMenuRebuildPending = false;
    bool FWaiting = false;
    int FRebuildCount = 0;
};
