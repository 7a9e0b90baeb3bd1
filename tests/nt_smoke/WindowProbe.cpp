// vantorel-inspect: reads what another program's windows show, as a person would see it, and
// clicks in them, for the smoke tests of Vantorel.exe under Wine. The controls' texts live in
// the other process, so every request that carries a buffer is made through memory allocated
// in that process.
//
//   vantorel-inspect CAPTION tree               the tree's items, indented by level
//   vantorel-inspect CAPTION tabs               the tab captions
//   vantorel-inspect CAPTION list               the rows of the visible report lists
//   vantorel-inspect CAPTION select PATH        clicks the tree item at PATH (a/b/c)
//   vantorel-inspect CAPTION expand PATH        clicks the expand button of the item at PATH
//   vantorel-inspect CAPTION tab NAME           clicks the tab named NAME
//   vantorel-inspect CAPTION press BUTTON       clicks the button captioned BUTTON ("&Yes")
//   vantorel-inspect CAPTION texts              the texts of the static controls (a message)
//   vantorel-inspect CAPTION key VK             posts a key press (a number) to the tree
//   vantorel-inspect CAPTION layout             where the client area, the status bar and the
//                                               visible lists and trees lie on the screen
//   vantorel-inspect - sleep SECONDS            just waits (a process for the test to kill)
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A buffer in the other process.
class RemoteBuffer {
public:
    RemoteBuffer(HWND window, size_t size) : FSize(size)
    {
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        FProcess =
            OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
        if (FProcess)
            FAddress = VirtualAllocEx(FProcess, nullptr, size, MEM_COMMIT, PAGE_READWRITE);
    }
    ~RemoteBuffer()
    {
        if (FAddress) VirtualFreeEx(FProcess, FAddress, 0, MEM_RELEASE);
        if (FProcess) CloseHandle(FProcess);
    }
    RemoteBuffer(const RemoteBuffer&) = delete;
    RemoteBuffer& operator=(const RemoteBuffer&) = delete;
    bool Ok() const { return FAddress != nullptr; }
    char* Address() const { return static_cast<char*>(FAddress); }
    void Write(const void* data, size_t size, size_t offset = 0)
    {
        WriteProcessMemory(FProcess, Address() + offset, data, size, nullptr);
    }
    void Read(void* data, size_t size, size_t offset = 0) const
    {
        ReadProcessMemory(FProcess, Address() + offset, data, size, nullptr);
    }

private:
    HANDLE FProcess = nullptr;
    void* FAddress = nullptr;
    size_t FSize;
};

constexpr size_t TextOffset = 512;
constexpr int TextSize = 1024;

struct Found {
    const char* ClassName;
    std::vector<HWND> Windows;
};

BOOL CALLBACK Collect(HWND window, LPARAM data)
{
    auto* found = reinterpret_cast<Found*>(data);
    char name[64] = {};
    GetClassNameA(window, name, sizeof(name));
    if (std::strcmp(name, found->ClassName) == 0) found->Windows.push_back(window);
    return TRUE;
}

std::vector<HWND> Children(HWND top, const char* className, bool visibleOnly)
{
    Found found{className, {}};
    EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(&found));
    std::vector<HWND> out;
    for (HWND w : found.Windows)
        if (!visibleOnly || IsWindowVisible(w)) out.push_back(w);
    return out;
}

std::string TreeText(HWND tree, HTREEITEM item)
{
    RemoteBuffer remote(tree, TextOffset + TextSize);
    if (!remote.Ok()) return "";
    TVITEMA tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = remote.Address() + TextOffset;
    tv.cchTextMax = TextSize;
    remote.Write(&tv, sizeof(tv));
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote.Address()));
    char text[TextSize] = {};
    remote.Read(text, TextSize - 1, TextOffset);
    return text;
}

bool TreeItemRect(HWND tree, HTREEITEM item, RECT& r)
{
    RemoteBuffer remote(tree, sizeof(RECT));
    if (!remote.Ok()) return false;
    std::memcpy(&r, &item, sizeof(item));  // the request names the item in the rectangle
    remote.Write(&r, sizeof(r));
    if (!SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(remote.Address())))
        return false;
    remote.Read(&r, sizeof(r));
    return true;
}

void PrintTree(HWND tree, HTREEITEM item, int level)
{
    for (; item; item = TreeView_GetNextSibling(tree, item)) {
        const bool expanded = TreeView_GetItemState(tree, item, TVIS_EXPANDED) & TVIS_EXPANDED;
        std::printf("%*s%s%s\n", level * 2, "", TreeText(tree, item).c_str(),
                    expanded ? " [+]" : "");
        PrintTree(tree, TreeView_GetChild(tree, item), level + 1);
    }
}

HTREEITEM FindPath(HWND tree, const std::string& path)
{
    HTREEITEM item = TreeView_GetRoot(tree);
    size_t start = 0;
    for (;;) {
        const size_t slash = path.find('/', start);
        const std::string part =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        while (item && TreeText(tree, item) != part) item = TreeView_GetNextSibling(tree, item);
        if (!item || slash == std::string::npos) return item;
        item = TreeView_GetChild(tree, item);
        start = slash + 1;
    }
}

void Click(HWND window, int x, int y)
{
    PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

int ClickTree(HWND top, const std::string& path, bool button)
{
    for (HWND tree : Children(top, WC_TREEVIEWA, true)) {
        HTREEITEM item = FindPath(tree, path);
        if (!item) continue;
        TreeView_EnsureVisible(tree, item);
        RECT r;
        if (!TreeItemRect(tree, item, r)) continue;
        const int indent = static_cast<int>(TreeView_GetIndent(tree));
        // The expand button sits in the middle of the item's level's indent (the roots' too).
        const int level = static_cast<int>(std::count(path.begin(), path.end(), '/'));
        const int buttonX = level * indent + indent / 2 - GetScrollPos(tree, SB_HORZ);
        Click(tree, button ? buttonX : r.left + 4, (r.top + r.bottom) / 2);
        return 0;
    }
    std::fprintf(stderr, "no tree item %s\n", path.c_str());
    return 1;
}

std::string ListText(HWND list, int row, int column)
{
    RemoteBuffer remote(list, TextOffset + TextSize);
    if (!remote.Ok()) return "";
    LVITEMA lv{};
    lv.iSubItem = column;
    lv.pszText = remote.Address() + TextOffset;
    lv.cchTextMax = TextSize;
    remote.Write(&lv, sizeof(lv));
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(remote.Address()));
    char text[TextSize] = {};
    remote.Read(text, TextSize - 1, TextOffset);
    return text;
}

int PrintLists(HWND top)
{
    int n = 0;
    for (HWND list : Children(top, WC_LISTVIEWA, true)) {
        const int columns = Header_GetItemCount(ListView_GetHeader(list));
        const int rows = ListView_GetItemCount(list);
        std::printf("list %d: %d rows\n", n++, rows);
        for (int r = 0; r < rows; ++r) {
            std::string line;
            for (int c = 0; c < (columns > 0 ? columns : 1); ++c) {
                if (c) line += '\t';
                line += ListText(list, r, c);
            }
            std::printf("%s\n", line.c_str());
        }
    }
    return 0;
}

std::string TabText(HWND tabs, int index)
{
    RemoteBuffer remote(tabs, TextOffset + TextSize);
    if (!remote.Ok()) return "";
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = remote.Address() + TextOffset;
    item.cchTextMax = TextSize;
    remote.Write(&item, sizeof(item));
    SendMessageA(tabs, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(remote.Address()));
    char text[TextSize] = {};
    remote.Read(text, TextSize - 1, TextOffset);
    return text;
}

int Tabs(HWND top, const char* click)
{
    for (HWND tabs : Children(top, WC_TABCONTROLA, true)) {
        const int count = TabCtrl_GetItemCount(tabs);
        for (int i = 0; i < count; ++i) {
            const std::string text = TabText(tabs, i);
            if (!click) {
                std::printf("%s\n", text.c_str());
            } else if (text == click) {
                RemoteBuffer remote(tabs, sizeof(RECT));
                SendMessageA(tabs, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(remote.Address()));
                RECT r{};
                remote.Read(&r, sizeof(r));
                Click(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                return 0;
            }
        }
    }
    return click ? 1 : 0;
}

// The window's client area, then one line per status bar, list and tree: its class and its
// rectangle, all in screen coordinates, as the system places them.
int Layout(HWND top)
{
    RECT client{};
    GetClientRect(top, &client);
    MapWindowPoints(top, nullptr, reinterpret_cast<POINT*>(&client), 2);
    std::printf("client %ld,%ld-%ld,%ld\n", client.left, client.top, client.right, client.bottom);
    for (const char* kind : {STATUSCLASSNAMEA, WC_LISTVIEWA, WC_TREEVIEWA}) {
        for (HWND control : Children(top, kind, true)) {
            RECT r{};
            GetWindowRect(control, &r);
            std::printf("%s %ld,%ld-%ld,%ld\n", kind, r.left, r.top, r.right, r.bottom);
        }
    }
    return 0;
}

int Texts(HWND top)
{
    for (HWND label : Children(top, "Static", true)) {
        char text[1024] = {};
        GetWindowTextA(label, text, sizeof(text));
        if (text[0]) std::printf("%s\n", text);
    }
    return 0;
}

int Press(HWND top, const char* caption)
{
    for (HWND button : Children(top, "Button", true)) {
        char text[128] = {};
        GetWindowTextA(button, text, sizeof(text));
        if (std::strcmp(text, caption) == 0) {
            PostMessageA(button, BM_CLICK, 0, 0);
            return 0;
        }
    }
    std::fprintf(stderr, "no button %s\n", caption);
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: vantorel-inspect CAPTION COMMAND [ARGUMENT]\n");
        return 2;
    }
    const std::string command = argv[2];
    const char* argument = argc > 3 ? argv[3] : nullptr;
    if (command == "sleep") {
        Sleep(static_cast<DWORD>(std::atoi(argument ? argument : "60")) * 1000);
        return 0;
    }
    HWND top = FindWindowA(nullptr, argv[1]);
    if (!top) {
        std::fprintf(stderr, "no window %s\n", argv[1]);
        return 1;
    }
    if (command == "tree") {
        for (HWND tree : Children(top, WC_TREEVIEWA, true)) {
            PrintTree(tree, TreeView_GetRoot(tree), 0);
            std::printf("--\n");
        }
        return 0;
    }
    if (command == "tabs") return Tabs(top, nullptr);
    if (command == "list") return PrintLists(top);
    if (command == "layout") return Layout(top);
    if (command == "texts") return Texts(top);
    if (!argument) return 2;
    if (command == "select") return ClickTree(top, argument, false);
    if (command == "expand") return ClickTree(top, argument, true);
    if (command == "tab") return Tabs(top, argument);
    if (command == "press") return Press(top, argument);
    if (command == "key") {
        for (HWND tree : Children(top, WC_TREEVIEWA, true)) {
            PostMessageA(tree, WM_KEYDOWN, static_cast<WPARAM>(std::atoi(argument)), 1);
            return 0;
        }
        return 1;
    }
    return 2;
}
