/*
 * Gives a control its system window and leads that window's messages to the peer. Open has the
 * derived class's Create make the window through MakeWindow, which registers it with the backend
 * and subclasses it unless it is a host window. SubclassProc then offers messages to Message and
 * hands those not taken to the procedure the window had before. The Apply methods carry the
 * control's state to the window, and the destructor undoes the subclassing before it destroys the
 * window. The free functions translate shift states and fill the system's text buffers.
 */
#include "platform/ui/win32/Win32Api.h"

#include "platform/ui/win32/Win32Peer.h"

#include <algorithm>
#include <cstring>

#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Toolbar97.h"
#include "platform/ui/TreeView.h"

namespace {
// The peer of a subclassed window and the procedure it had before, as window properties: the
// classic way of subclassing, which every system the program runs on has.
constexpr const char* PeerProperty = "VantorelPeer";
constexpr const char* ProcedureProperty = "VantorelProcedure";
}  // namespace

TWin32Peer::TWin32Peer(TWin32Backend& backend, TControl* control) : TUIPeer(backend, control)
{
}

TWin32Peer::~TWin32Peer()
{
    // The old procedures go back first, because DestroyWindow sends messages and the derived part
    // of this peer is already gone by now; Message must not be reached any more.
    for (HWND w : FSubclassed) {
        if (auto old = reinterpret_cast<WNDPROC>(GetPropA(w, ProcedureProperty)))
            SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
        RemovePropA(w, ProcedureProperty);
        RemovePropA(w, PeerProperty);
        Backend().UnregisterWindow(w);
    }
    if (FWindow) {
        Backend().UnregisterWindow(FWindow);
        // Its children go with it; their peers were dropped first and no longer route.
        DestroyWindow(FWindow);
    }
}

HWND TWin32Peer::MakeWindow(DWORD exStyle, const char* className, const char* text, DWORD style,
                            HWND parent)
{
    // The window starts with no size and gets its place later. Messages sent during creation
    // arrive before the window is registered or subclassed, so the peer does not see them.
    FWindow = CreateWindowExA(exStyle, className, text, style, 0, 0, 0, 0, parent, nullptr,
                              Backend().Instance(), nullptr);
    if (!FWindow) return nullptr;
    Backend().RegisterWindow(FWindow, this);
    // Host windows have HostProc as their class procedure, which finds the peer through the
    // registration, so they need no subclassing.
    if (std::strcmp(className, TWin32Backend::HostClassName()) != 0) Subclass(FWindow);
    return FWindow;
}

void TWin32Peer::Subclass(HWND window)
{
    if (!window) return;
    // The peer is stored before the procedure is swapped. Until the old procedure is stored too,
    // SubclassProc falls back to DefWindowProcA.
    SetPropA(window, PeerProperty, this);
    const LONG_PTR old =
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassProc));
    SetPropA(window, ProcedureProperty, reinterpret_cast<HANDLE>(old));
    FSubclassed.push_back(window);
    // MakeWindow has already registered FWindow; only further windows of the same peer are added
    // here.
    if (window != FWindow) Backend().RegisterWindow(window, this);
}

LRESULT CALLBACK TWin32Peer::SubclassProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* peer = static_cast<TWin32Peer*>(GetPropA(window, PeerProperty));
    // Read before Message runs, because handling a message may destroy the peer, whose destructor
    // removes both properties. After that call only local values are used.
    auto old = reinterpret_cast<WNDPROC>(GetPropA(window, ProcedureProperty));
    if (!old) return DefWindowProcA(window, msg, wParam, lParam);
    if (peer) {
        if (msg == WM_SETCURSOR && peer->Backend().Waiting()) {
            ::SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
            // TRUE ends the cursor handling, so the control does not put its own cursor back over
            // the hourglass.
            return TRUE;
        }
        LRESULT result = 0;
        if (peer->Message(msg, wParam, lParam, result)) return result;
    }
    return CallWindowProcA(old, window, msg, wParam, lParam);
}

bool TWin32Peer::Message(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    return false;
}

TRect TWin32Peer::ClientRect() const
{
    HWND host = ClientHost();
    RECT r{};
    if (host) GetClientRect(host, &r);
    return TRect(r.left, r.top, r.right, r.bottom);
}

// Without a parent the window is created as a top-level one. False means that the system could not
// make the window.
bool TWin32Peer::Open(TUIPeer* parent)
{
    Create(parent ? static_cast<TWin32Peer*>(parent)->ClientHost() : nullptr);
    if (!FWindow) return false;
    if (parent) SetLaidOutIn(Control()->Parent());
    return true;
}

void TWin32Peer::Move(const TRect& r)
{
    // A layout with too little room can give a negative extent; a width of -5 becomes 0.
    if (FWindow)
        SetWindowPos(FWindow, nullptr, r.Left, r.Top, std::max(0, r.Width()),
                     std::max(0, r.Height()), SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32Peer::ApplyVisible()
{
    if (!FWindow) return;
    const bool show = ShouldShow();
    // IsWindowVisible is also false when only a parent is hidden. Hiding is therefore done every
    // time: skipped under a hidden parent, the window would reappear together with that parent.
    // SW_SHOWNA shows it without taking the activation.
    if (show != (IsWindowVisible(FWindow) != FALSE) || !show)
        ShowWindow(FWindow, show ? SW_SHOWNA : SW_HIDE);
}

void TWin32Peer::ApplyFont()
{
    // WM_SETFONT does not hand over the font: the handle stays the backend's, and the window must
    // not outlive it.
    if (FWindow)
        SendMessageA(FWindow, WM_SETFONT, (WPARAM)Backend().FontOf(Control()->Font()), TRUE);
}

void TWin32Peer::ApplyEnabled()
{
    if (FWindow) EnableWindow(FWindow, Control()->Enabled());
}

void TWin32Peer::ApplyText()
{
    if (FWindow) SetWindowTextA(FWindow, Control()->Text().c_str());
}

// GetKeyState returns a negative value while a key is down. It tells the state as of the message
// being handled, not that of the keyboard at this instant.
TShiftState CurrentShiftState()
{
    TShiftState shift = 0;
    if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
    if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    return shift;
}

// Mouse messages carry Shift, Ctrl and the buttons in their flags but not Alt, which is asked for
// separately. MK_LBUTTON with MK_SHIFT gives ssLeft and ssShift.
TShiftState MouseShiftState(WPARAM keys)
{
    TShiftState shift = 0;
    if (keys & MK_SHIFT) shift |= ssShift;
    if (keys & MK_CONTROL) shift |= ssCtrl;
    if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
    if (keys & MK_LBUTTON) shift |= ssLeft;
    if (keys & MK_RBUTTON) shift |= ssRight;
    if (keys & MK_MBUTTON) shift |= ssMiddle;
    return shift;
}

// Text that is too long is cut, and the result always ends in a null: "Caption" into a buffer of 5
// copies min(7, 4) = 4 characters, giving "Capt". A missing or empty buffer is left alone.
void CopyText(const AnsiString& text, char* buffer, int size)
{
    if (!buffer || size <= 0) return;
    const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}
