// A peer that draws its control with a system window.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/PeerBackend.h"
#include "platform/ui/win32/Win32Backend.h"

class TWin32Peer : public TUIPeer {
public:
    TWin32Peer(TWin32Backend& backend, TControl* control);
    ~TWin32Peer() override;

    // Makes the window inside the parent's client host (null for a form).
    virtual void Create(HWND parent) = 0;

    HWND Window() const { return FWindow; }
    // Where children's windows live (null for controls without children).
    virtual HWND ClientHost() const { return nullptr; }

    // TUIPeer
    bool Open(TUIPeer* parent) override;
    bool Exists() const override { return FWindow != nullptr; }
    bool TakesChildren() const override { return ClientHost() != nullptr; }
    bool HasClientHost() const override { return ClientHost() != nullptr; }
    TRect ClientRect() const override;
    // A notification from its window (WM_NOTIFY reaching the parent host).
    virtual LRESULT Notify(NMHDR* header) { return 0; }
    // A command from its window (WM_COMMAND reaching the parent host).
    virtual void Command(WORD code, WORD id) {}
    // A message to its own window, before the window's procedure; true when it was handled
    // (result holds the answer).
    virtual bool Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // Whether the window should be shown now (a tab sheet: only while it is the active page).
    virtual bool ShouldShow() const { return Control()->Visible(); }
    void ApplyVisible() override;

protected:
    TWin32Backend& Backend() const { return static_cast<TWin32Backend&>(TUIPeer::Backend()); }
    void Move(const TRect& r) override;
    void ApplyEnabled() override;
    void ApplyFont() override;
    void ApplyText() override;
    // Makes the window, registers it and routes its messages through Message.
    HWND MakeWindow(DWORD exStyle, const char* className, const char* text, DWORD style,
                    HWND parent);
    // Routes the messages of a window of the system's classes through Message.
    void Subclass(HWND window);
    // Set while the peer applies the state: notifications that this causes are not input.
    bool Syncing() const { return FSyncing > 0; }
    struct TSyncScope {
        explicit TSyncScope(TWin32Peer& peer) : Peer(peer) { ++Peer.FSyncing; }
        ~TSyncScope() { --Peer.FSyncing; }
        TWin32Peer& Peer;
    };

private:
    static LRESULT CALLBACK SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
    HWND FWindow = nullptr;
    std::vector<HWND> FSubclassed;
    int FSyncing = 0;
};

// The size a toolbar peer's buttons take (the dock places it by row and position).
SIZE ToolbarExtent(TWin32Peer* toolbarPeer);

// The shift state of the keys held now, and of a mouse message's key flags.
TShiftState CurrentShiftState();
TShiftState MouseShiftState(WPARAM keys);
// A text as a buffer of a notification wants it (cut to its size, always terminated).
void CopyText(const AnsiString& text, char* buffer, int size);
