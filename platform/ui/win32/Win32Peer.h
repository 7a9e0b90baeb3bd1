// A peer draws one control with a system window. The base class handles what every control
// has (visibility, enabled state, font, bounds); each kind of control adds its own state and
// turns its window's input into the control's input entry points.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/win32/Win32Backend.h"

class TWin32Peer {
public:
    TWin32Peer(TWin32Backend& backend, TControl* control);
    virtual ~TWin32Peer();
    TWin32Peer(const TWin32Peer&) = delete;
    TWin32Peer& operator=(const TWin32Peer&) = delete;

    // Makes the window inside the parent's client host (null for a form).
    virtual void Create(HWND parent) = 0;

    TControl* Control() const { return FControl; }
    HWND Window() const { return FWindow; }
    // Where children's windows live (null for controls without children).
    virtual HWND ClientHost() const { return nullptr; }
    // The client area inside the host, in the host's coordinates.
    virtual TRect ClientRect() const;
    // Lays out its children itself (tabs, docks); false: the aligned layout does.
    virtual bool LayoutChildren() { return false; }

    // Applies the whole state (after the peer and its children were made).
    virtual void SyncAll();
    virtual void Changed(TUIChange what, const TUIChangeDetail& detail);
    // A notification from its window (WM_NOTIFY reaching the parent host).
    virtual LRESULT Notify(NMHDR* header) { return 0; }
    // A command from its window (WM_COMMAND reaching the parent host).
    virtual void Command(WORD code, WORD id) {}
    // A message to its own window, before the window's procedure; true when it was handled
    // (result holds the answer).
    virtual bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // The parent whose layout holds this peer (kept, since the control may already have left).
    TWinControl* LaidOutIn() const { return FLaidOutIn; }
    void SetLaidOutIn(TWinControl* parent) { FLaidOutIn = parent; }
    // The rectangle the layout gave this peer.
    const TRect& LaidOut() const { return FLaidOut; }
    void Place(const TRect& r);

    // Whether the window should be shown now (a tab sheet: only while it is the active page).
    virtual bool ShouldShow() const { return FControl->Visible(); }
    virtual void ApplyVisible();

protected:
    TWin32Backend& Backend() const { return FBackend; }
    // Makes the window, registers it and routes its messages through Message.
    HWND MakeWindow(DWORD exStyle, const char* className, const char* text, DWORD style,
                    HWND parent);
    // Routes the messages of a window of the system's classes through Message.
    void Subclass(HWND window);
    void ApplyFont();
    // Set while the peer applies the state: notifications that this causes are not input.
    bool Syncing() const { return FSyncing > 0; }
    struct TSyncScope {
        explicit TSyncScope(TWin32Peer& peer) : Peer(peer) { ++Peer.FSyncing; }
        ~TSyncScope() { --Peer.FSyncing; }
        TWin32Peer& Peer;
    };

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    TWin32Backend& FBackend;
    TControl* FControl;
    HWND FWindow = nullptr;
    std::vector<HWND> FSubclassed;
    TWinControl* FLaidOutIn = nullptr;
    TRect FLaidOut;
    int FSyncing = 0;
};

// Makes the peer that draws the control, or null for controls drawn by their parent's peer
// (toolbar buttons and separators).
std::unique_ptr<TWin32Peer> MakePeer(TWin32Backend& backend, TControl* control);

// The shift state of the keys held now, and of a mouse message's key flags.
TShiftState CurrentShiftState();
TShiftState MouseShiftState(WPARAM keys);
// A text as a buffer of a notification wants it (cut to its size, always terminated).
void CopyText(const AnsiString& text, char* buffer, int size);
