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

#include "platform/ui/PeerBackend.h"

class TControl;
class TWinControl;
class TFont;
class TMenu;
class TMenuItem;
class TCustomImageList;
class TWin32Peer;

class TWin32Backend : public TPeerBackend {
public:
    // Registers the window classes, installs itself as the application's backend; the
    // destructor puts back the one that does nothing.
    explicit TWin32Backend(HINSTANCE instance);
    ~TWin32Backend() override;

    HINSTANCE Instance() const { return FInstance; }
    // The peer of a component (null when it is not shown yet) and its window.
    TWin32Peer* PeerOf(const TComponent* component) const;
    HWND WindowOf(const TComponent* component) const;
    TWin32Peer* EnsurePeer(TControl* control);
    // The peer that owns the window (or the nearest window above it that has one).
    TWin32Peer* PeerOfWindow(HWND window) const;
    void RegisterWindow(HWND window, TWin32Peer* peer);
    void UnregisterWindow(HWND window);

    // A key pressed in a window of ours: the control's key entry point, with the shift state
    // of now (see TPeerBackend::RouteKey).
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

    // Handles one message as the loop does (keys go to the classes first).
    void Dispatch(MSG& msg);

    // TUIBackend
    void RunMessageLoop() override;
    void QuitMessageLoop() override;
    void ProcessMessages() override;
    void MessagesPosted() override;
    void StartTimer(TTimer* timer, unsigned interval) override;
    void StopTimer(TTimer* timer) override;
    uint64_t Milliseconds() override;
    int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) override;
    void PopupMenu(TPopupMenu* menu, int x, int y) override;
    void SetCursor(TCursor cursor) override;
    void ListFonts(TStringList& fonts) override;
    bool ClientOrigin(const TControl* control, TPoint& origin) override;

    // The window procedure of the windows this backend makes for forms, panels, docks, tab
    // sheets and splitters: notifications and commands of child controls go to their peers.
    static LRESULT CALLBACK HostProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    // The class name of those windows.
    static const char* HostClassName() { return "VantorelHost"; }

protected:
    // TPeerBackend
    std::unique_ptr<TUIPeer> MakeFormPeer(TCustomForm* form) override;
    std::unique_ptr<TUIPeer> MakeTreePeer(TCustomTreeView* tree) override;
    std::unique_ptr<TUIPeer> MakeListPeer(TCustomListView* list) override;
    std::unique_ptr<TUIPeer> MakePageControlPeer(TPageControl* pages) override;
    std::unique_ptr<TUIPeer> MakeTabSheetPeer(TTabSheet* sheet) override;
    std::unique_ptr<TUIPeer> MakeToolbarPeer(TToolbar97* toolbar) override;
    std::unique_ptr<TUIPeer> MakeStandardPeer(TControl* control) override;
    void RunModalLoop(TModalLoop& loop) override;
    void WakeModalLoop(TModalLoop& loop) override;
    void PostMenuRebuild() override;
    void ImageListChanged(const TCustomImageList* images) override;
    void TimerDestroying(TTimer* timer) override { StopTimer(timer); }
    void MenuItemDestroying(TMenuItem* item) override;
    void ImageListDestroying(const TCustomImageList* images) override;

private:
    static LRESULT CALLBACK ServiceProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND ActiveWindow() const;

    HINSTANCE FInstance;
    HWND FService = nullptr;  // a hidden window: timers, posted messages, menu rebuilds
    std::unordered_map<HWND, TWin32Peer*> FWindows;
    std::unordered_map<UINT_PTR, TTimer*> FTimerOfId;
    std::unordered_map<const TTimer*, UINT_PTR> FIdOfTimer;
    UINT_PTR FNextTimerId = 1;
    std::unordered_map<UINT, TMenuItem*> FMenuItems;
    UINT FNextMenuId = 100;
    std::map<std::vector<int>, HFONT> FFonts;
    std::unordered_map<const TCustomImageList*, HIMAGELIST> FImageLists;
    HIMAGELIST FStockPictures = nullptr;
    bool* FQuitFlag = nullptr;  // the innermost main loop's
    bool FPostPending = false;
    bool FWaiting = false;
    DWORD FMessageTime = 0;  // the time stamp of the message Dispatch handles
};
