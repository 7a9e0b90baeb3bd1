#include "platform/ui/win32/Win32Api.h"

#include "platform/ui/win32/Win32Backend.h"

#include <algorithm>

#include "platform/ui/AlignLayout.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Toolbar97.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/win32/Win32Peer.h"
#include "platform/ui/win32/Win32Pictures.h"

namespace {
// Messages of the service window.
constexpr UINT WM_DELIVER_POSTED = WM_APP + 1;
constexpr UINT WM_REBUILD_MENUS = WM_APP + 2;

TWin32Backend* TheBackend = nullptr;

// Registers the common controls' classes. InitCommonControlsEx came with comctl32 4.70; the 4.00
// of a plain NT 4.0 has only InitCommonControls, which registers every class at once.
void RegisterCommonControls()
{
    typedef BOOL(WINAPI * InitRoutine)(const INITCOMMONCONTROLSEX*);
    HMODULE comctl32 = GetModuleHandleA("comctl32.dll");
    auto initEx = comctl32 ? reinterpret_cast<InitRoutine>(reinterpret_cast<void (*)()>(
                                 GetProcAddress(comctl32, "InitCommonControlsEx")))
                           : nullptr;
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_TAB_CLASSES |
                                                ICC_TREEVIEW_CLASSES | ICC_LISTVIEW_CLASSES};
    if (initEx == nullptr || !initEx(&init)) InitCommonControls();
}

}  // namespace

TWin32Backend::TWin32Backend(HINSTANCE instance) : FInstance(instance)
{
    TheBackend = this;
    RegisterCommonControls();

    WNDCLASSEXA host{};
    host.cbSize = sizeof(host);
    host.style = CS_DBLCLKS;
    host.lpfnWndProc = HostProc;
    host.hInstance = instance;
    host.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    host.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    host.hIcon = LoadIconA(instance, "MAINICON");
    if (!host.hIcon) host.hIcon = LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION));
    host.lpszClassName = HostClassName();
    RegisterClassExA(&host);

    WNDCLASSEXA service{};
    service.cbSize = sizeof(service);
    service.lpfnWndProc = ServiceProc;
    service.hInstance = instance;
    service.lpszClassName = "VantorelService";
    RegisterClassExA(&service);
    // A window that is never shown (message-only windows are newer than NT 4.0).
    FService = CreateWindowExA(WS_EX_TOOLWINDOW, service.lpszClassName, "", WS_POPUP, 0, 0, 0, 0,
                               nullptr, nullptr, instance, nullptr);

    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof(metrics);
    if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0))
        Screen->SetDefaultFontName(metrics.lfMessageFont.lfFaceName);
    Application->SetBackend(this);
}

TWin32Backend::~TWin32Backend()
{
    for (auto& entry : FIdOfTimer) KillTimer(FService, entry.second);
    FTimerOfId.clear();
    FIdOfTimer.clear();
    DropAllPeers();
    for (auto& entry : FImageLists) ImageList_Destroy(entry.second);
    if (FStockPictures) ImageList_Destroy(FStockPictures);
    for (auto& entry : FFonts) DeleteObject(entry.second);
    if (FService) DestroyWindow(FService);
    if (Application) Application->SetBackend(nullptr);
    TheBackend = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Peers and windows

TWin32Peer* TWin32Backend::PeerOf(const TComponent* component) const
{
    return static_cast<TWin32Peer*>(TPeerBackend::PeerOf(component));
}

HWND TWin32Backend::WindowOf(const TComponent* component) const
{
    TWin32Peer* peer = PeerOf(component);
    return peer ? peer->Window() : nullptr;
}

TWin32Peer* TWin32Backend::PeerOfWindow(HWND window) const
{
    for (HWND w = window; w; w = GetParent(w)) {
        auto it = FWindows.find(w);
        if (it != FWindows.end()) return it->second;
    }
    return nullptr;
}

void TWin32Backend::RegisterWindow(HWND window, TWin32Peer* peer)
{
    FWindows[window] = peer;
}

void TWin32Backend::UnregisterWindow(HWND window)
{
    FWindows.erase(window);
}

TWin32Peer* TWin32Backend::EnsurePeer(TControl* control)
{
    return static_cast<TWin32Peer*>(TPeerBackend::EnsurePeer(control));
}

bool TWin32Backend::RouteKey(TWinControl* control, WORD vk, bool textKeys)
{
    return TPeerBackend::RouteKey(control, vk, CurrentShiftState(), textKeys);
}

HFONT TWin32Backend::FontOf(const TFont& font)
{
    AnsiString name = font.Name();
    // The forms name fonts of their own time; a name the system lacks gets its message font.
    if (name.empty()) name = Screen->DefaultFontName();
    std::vector<int> key(name.begin(), name.end());
    key.push_back(0);
    key.push_back(font.Height());
    key.push_back(static_cast<int>(font.Style()));
    key.push_back(font.Charset());
    auto it = FFonts.find(key);
    if (it != FFonts.end()) return it->second;
    const unsigned style = font.Style();
    HFONT made = CreateFontA(
        font.Height(), 0, 0, 0, (style & fsBold) ? FW_BOLD : FW_NORMAL, (style & fsItalic) != 0,
        (style & fsUnderline) != 0, (style & fsStrikeOut) != 0, font.Charset(), OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, name.c_str());
    FFonts[key] = made;
    return made;
}

HIMAGELIST TWin32Backend::StockPictures()
{
    if (!FStockPictures) FStockPictures = LoadStockPictures(FInstance);
    return FStockPictures;
}

HIMAGELIST TWin32Backend::ImageListOf(const TCustomImageList* images)
{
    if (!images) return nullptr;
    auto it = FImageLists.find(images);
    if (it != FImageLists.end()) return it->second;
    HIMAGELIST made = MakeImageList(StockPictures(), *images);
    FImageLists[images] = made;
    return made;
}

// ---------------------------------------------------------------------------------------------
// Image lists and menu items that change or go

void TWin32Backend::ImageListChanged(const TCustomImageList* images)
{
    // The system list is made anew; the views that use it take the new one.
    auto it = FImageLists.find(images);
    if (it == FImageLists.end()) return;
    HIMAGELIST old = it->second;
    FImageLists.erase(it);
    RedrawPictures();
    ImageList_Destroy(old);
}

void TWin32Backend::ImageListDestroying(const TCustomImageList* images)
{
    auto it = FImageLists.find(images);
    if (it == FImageLists.end()) return;
    ImageList_Destroy(it->second);
    FImageLists.erase(it);
}

void TWin32Backend::MenuItemDestroying(TMenuItem* item)
{
    for (auto& entry : FMenuItems)
        if (entry.second == item) entry.second = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Menus

HMENU TWin32Backend::BuildMenu(TMenuItem* parent, bool popup, std::vector<UINT>& ids)
{
    HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        if (!item->Visible()) continue;
        if (item->IsLine()) {
            AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT flags = MF_STRING;
        if (!item->Enabled()) flags |= MF_GRAYED;
        if (item->Checked()) flags |= MF_CHECKED;
        const AnsiString text = MenuText(item);
        if (item->Count() > 0) {
            HMENU sub = BuildMenu(item, true, ids);
            AppendMenuA(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), text.c_str());
        } else {
            const UINT id = FNextMenuId++;
            if (FNextMenuId > 0xEFFF) FNextMenuId = 100;  // below the system's commands
            FMenuItems[id] = item;
            ids.push_back(id);
            AppendMenuA(menu, flags, id, text.c_str());
        }
    }
    return menu;
}

void TWin32Backend::ForgetMenuIds(std::vector<UINT>& ids)
{
    for (UINT id : ids) FMenuItems.erase(id);
    ids.clear();
}

TMenuItem* TWin32Backend::MenuItemOfCommand(UINT id) const
{
    auto it = FMenuItems.find(id);
    return it == FMenuItems.end() ? nullptr : it->second;
}

void TWin32Backend::PostMenuRebuild()
{
    PostMessageA(FService, WM_REBUILD_MENUS, 0, 0);
}

void TWin32Backend::PopupMenu(TPopupMenu* menu, int x, int y)
{
    std::vector<UINT> ids;
    HMENU popup = BuildMenu(menu->Items(), true, ids);
    HWND owner = ActiveWindow();
    if (!owner) owner = FService;
    SetForegroundWindow(owner);
    const UINT chosen = static_cast<UINT>(TrackPopupMenu(
        popup, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, x, y, 0, owner, nullptr));
    DestroyMenu(popup);
    TMenuItem* item = chosen ? MenuItemOfCommand(chosen) : nullptr;
    ForgetMenuIds(ids);
    // After the menu has gone: the handler may free the menu itself.
    if (item) item->ChooseByUser();
}

// ---------------------------------------------------------------------------------------------
// The loop, timers, posted messages, message boxes, modal forms, cursor, fonts

namespace {

// The views whose type-ahead the window classes do: the peers keep the model's selection, so the
// controls' own search (which would move theirs) never sees the characters.
bool SearchesByTyping(const TControl* control)
{
    return dynamic_cast<const TCustomTreeView*>(control) ||
           dynamic_cast<const TCustomListView*>(control);
}

}  // namespace

void TWin32Backend::Dispatch(MSG& msg)
{
    FMessageTime = msg.time;
    if (msg.message == WM_KEYDOWN) {
        if (TWin32Peer* peer = PeerOfWindow(msg.hwnd)) {
            auto* control = dynamic_cast<TWinControl*>(peer->Control());
            const bool text = dynamic_cast<TEdit*>(control) || dynamic_cast<TMemo*>(control);
            // A focused button or check box still presses with the space bar.
            const bool button =
                (dynamic_cast<TButton*>(control) || dynamic_cast<TCheckBox*>(control)) &&
                msg.wParam == VK_SPACE;
            if (control && !button && RouteKey(control, static_cast<WORD>(msg.wParam), !text)) {
                // The character the key types follows as WM_CHAR, for a view's type-ahead.
                if (SearchesByTyping(control)) TranslateMessage(&msg);
                return;
            }
        }
    }
    if (msg.message == WM_CHAR) {
        TWin32Peer* peer = PeerOfWindow(msg.hwnd);
        auto* control = peer ? dynamic_cast<TWinControl*>(peer->Control()) : nullptr;
        if (control && SearchesByTyping(control)) {
            const char ch = static_cast<char>(msg.wParam);
            Application->RunGuarded(control, [control, ch] { control->TypeChar(ch); });
            return;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}

void TWin32Backend::RunMessageLoop()
{
    bool quit = false;
    bool* outer = FQuitFlag;
    FQuitFlag = &quit;
    MSG msg;
    while (!quit) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        Dispatch(msg);
    }
    FQuitFlag = outer;
}

void TWin32Backend::QuitMessageLoop()
{
    if (FQuitFlag) *FQuitFlag = true;
    PostMessageA(FService, WM_NULL, 0, 0);  // wakes the loop
}

void TWin32Backend::ProcessMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        Dispatch(msg);
    }
}

void TWin32Backend::MessagesPosted()
{
    if (FPostPending) return;
    FPostPending = true;
    PostMessageA(FService, WM_DELIVER_POSTED, 0, 0);
}

void TWin32Backend::StartTimer(TTimer* timer, unsigned interval)
{
    auto it = FIdOfTimer.find(timer);
    UINT_PTR id;
    if (it != FIdOfTimer.end()) {
        id = it->second;
    } else {
        id = FNextTimerId++;
        FIdOfTimer[timer] = id;
        FTimerOfId[id] = timer;
    }
    // SetTimer with the same id starts the interval anew.
    SetTimer(FService, id, interval, nullptr);
}

uint64_t TWin32Backend::Milliseconds()
{
    // The time stamp of the message being handled (the system's tick count when it was
    // posted): a key's pause is measured between the messages that typed it.
    return FMessageTime;
}

void TWin32Backend::StopTimer(TTimer* timer)
{
    auto it = FIdOfTimer.find(timer);
    if (it == FIdOfTimer.end()) return;
    KillTimer(FService, it->second);
    FTimerOfId.erase(it->second);
    FIdOfTimer.erase(it);
}

LRESULT CALLBACK TWin32Backend::ServiceProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWin32Backend* self = TheBackend;
    if (!self) return DefWindowProcA(window, msg, wParam, lParam);
    switch (msg) {
        case WM_TIMER: {
            auto it = self->FTimerOfId.find(wParam);
            if (it != self->FTimerOfId.end()) it->second->Fire();
            return 0;
        }
        case WM_DELIVER_POSTED:
            self->FPostPending = false;
            if (Application) Application->DeliverPostedMessages();
            return 0;
        case WM_REBUILD_MENUS:
            self->RebuildMenuBars();
            return 0;
        default:
            return DefWindowProcA(window, msg, wParam, lParam);
    }
}

HWND TWin32Backend::ActiveWindow() const
{
    HWND active = GetActiveWindow();
    if (active && PeerOfWindow(active)) return active;
    const std::vector<TCustomForm*> modal = ModalForms();
    for (auto it = modal.rbegin(); it != modal.rend(); ++it)
        if (HWND w = WindowOf(*it)) return w;
    return Application ? WindowOf(Application->MainForm()) : nullptr;
}

int TWin32Backend::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags)
{
    // A question asked under the hourglass still shows the arrow over its buttons.
    const bool waiting = FWaiting;
    FWaiting = false;
    const int answer = ::MessageBoxA(ActiveWindow(), text.c_str(), caption.c_str(), flags);
    FWaiting = waiting;
    return answer;
}

void TWin32Backend::RunModalLoop(TModalLoop& loop)
{
    HWND window = WindowOf(loop.Form);
    // Every other window of ours waits until the dialog ends.
    std::vector<HWND> disabled;
    for (TCustomForm* form : ShownForms()) {
        HWND w = WindowOf(form);
        if (w && w != window && IsWindowEnabled(w)) {
            EnableWindow(w, FALSE);
            disabled.push_back(w);
        }
    }
    SetActiveWindow(window);
    MSG msg;
    while (!loop.Ended && loop.Form->ModalResult() == mrNone) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1) {
            if (got == 0) PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        Dispatch(msg);
    }
    for (HWND w : disabled)
        if (IsWindow(w)) EnableWindow(w, TRUE);
    if (!disabled.empty() && IsWindow(disabled.front())) SetActiveWindow(disabled.front());
}

void TWin32Backend::WakeModalLoop(TModalLoop&)
{
    PostMessageA(FService, WM_NULL, 0, 0);  // wakes the loop
}

void TWin32Backend::SetCursor(TCursor cursor)
{
    FWaiting = cursor == crHourGlass;
    ::SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(FWaiting ? IDC_WAIT : IDC_ARROW)));
}

namespace {
int CALLBACK AddFontFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM data)
{
    auto* fonts = reinterpret_cast<TStringList*>(data);
    if (font->lfFaceName[0] != '@' && fonts->IndexOf(font->lfFaceName) < 0)
        fonts->Add(font->lfFaceName);
    return 1;
}
}  // namespace

void TWin32Backend::ListFonts(TStringList& fonts)
{
    HDC dc = GetDC(nullptr);
    LOGFONTA all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExA(dc, &all, AddFontFamily, reinterpret_cast<LPARAM>(&fonts), 0);
    ReleaseDC(nullptr, dc);
}

bool TWin32Backend::ClientOrigin(const TControl* control, TPoint& origin)
{
    TWin32Peer* peer = PeerOf(control);
    HWND window = peer ? peer->Window() : nullptr;
    if (!window) return false;
    POINT p{0, 0};
    ClientToScreen(window, &p);
    origin = TPoint(p.x, p.y);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The windows of forms, panels, docks, sheets and splitters

LRESULT CALLBACK TWin32Backend::HostProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    TWin32Backend* self = TheBackend;
    TWin32Peer* peer = nullptr;
    if (self) {
        auto it = self->FWindows.find(window);
        if (it != self->FWindows.end()) peer = it->second;
    }
    if (!peer) return DefWindowProcA(window, msg, wParam, lParam);
    LRESULT result = 0;
    switch (msg) {
        case WM_NOTIFY: {
            auto* header = reinterpret_cast<NMHDR*>(lParam);
            auto it = self->FWindows.find(header->hwndFrom);
            if (it != self->FWindows.end()) return it->second->Notify(header);
            break;
        }
        case WM_COMMAND: {
            if (lParam) {
                auto it = self->FWindows.find(reinterpret_cast<HWND>(lParam));
                if (it != self->FWindows.end()) it->second->Command(HIWORD(wParam), LOWORD(wParam));
                return 0;
            }
            if (HIWORD(wParam) == 0) {
                if (TMenuItem* item = self->MenuItemOfCommand(LOWORD(wParam))) {
                    item->ChooseByUser();
                    return 0;
                }
            }
            break;
        }
        case WM_SETCURSOR:
            if (self->Waiting()) {
                ::SetCursor(LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_WAIT)));
                return TRUE;
            }
            break;
        default:
            break;
    }
    if (peer->Message(msg, wParam, lParam, result)) return result;
    if (msg == WM_SIZE) {
        if (auto* win = dynamic_cast<TWinControl*>(peer->Control())) self->LayoutChildren(win);
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}
