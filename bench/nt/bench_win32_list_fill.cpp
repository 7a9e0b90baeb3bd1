// A 5,000-row list of 3 columns filled through the window classes and the common-controls
// backend, against the fastest plain fill of the system's list control: a bare virtual list
// whose rows the program keeps itself. Each step fills a visible list and paints it once; the
// medians of both and their ratio are printed.
#include "platform/ui/win32/Win32Api.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/win32/Win32Backend.h"

namespace {
constexpr int Rows = 5000;
constexpr int Rounds = 15;

double Now()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// The plain virtual list: the rows live in the program, the control asks for them.
std::vector<std::string> BareRows;

LRESULT CALLBACK BareParent(HWND window, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lParam)->code == LVN_GETDISPINFOA) {
        LVITEMA& item = reinterpret_cast<NMLVDISPINFOA*>(lParam)->item;
        if ((item.mask & LVIF_TEXT) && item.iItem >= 0 && item.iItem < Rows) {
            const std::string& text = BareRows[static_cast<size_t>(item.iItem) * 3 + item.iSubItem];
            lstrcpynA(item.pszText, text.c_str(), item.cchTextMax);
        }
        return 0;
    }
    return DefWindowProcA(window, msg, wParam, lParam);
}

double BareFill(HWND list)
{
    const double start = Now();
    BareRows.clear();
    BareRows.reserve(Rows * 3);
    for (int i = 0; i < Rows; ++i) {
        BareRows.push_back("process" + std::to_string(i) + ".exe");
        BareRows.push_back(std::to_string(1000 + i));
        BareRows.push_back("C:\\windows\\system32\\process" + std::to_string(i) + ".exe");
    }
    ListView_SetItemCountEx(list, Rows, LVSICF_NOSCROLL);
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
    const double took = Now() - start;
    ListView_SetItemCountEx(list, 0, 0);
    UpdateWindow(list);
    return took;
}

double OurFill(TListView* list, HWND window)
{
    const double start = Now();
    list->Items().BeginUpdate();
    for (int i = 0; i < Rows; ++i) {
        TListItem* item = list->Items().Add();
        item->SetCaption("process" + std::to_string(i) + ".exe");
        item->SubItems().Add(std::to_string(1000 + i));
        item->SubItems().Add("C:\\windows\\system32\\process" + std::to_string(i) + ".exe");
    }
    list->Items().EndUpdate();
    UpdateWindow(window);
    const double took = Now() - start;
    list->Items().Clear();
    UpdateWindow(window);
    return took;
}
}  // namespace

int main()
{
    TWin32Backend backend(GetModuleHandleA(nullptr));

    WNDCLASSA parentClass{};
    parentClass.lpfnWndProc = BareParent;
    parentClass.hInstance = GetModuleHandleA(nullptr);
    parentClass.lpszClassName = "BareListParent";
    parentClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    RegisterClassA(&parentClass);
    HWND parent =
        CreateWindowExA(0, parentClass.lpszClassName, "Bare list", WS_OVERLAPPEDWINDOW, 20, 20, 640,
                        480, nullptr, nullptr, parentClass.hInstance, nullptr);
    HWND bare =
        CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_OWNERDATA, 0,
                        0, 620, 440, parent, nullptr, parentClass.hInstance, nullptr);
    const char* captions[] = {"Name", "PID", "Path"};
    for (int c = 0; c < 3; ++c) {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = 150;
        column.pszText = const_cast<char*>(captions[c]);
        SendMessageA(bare, LVM_INSERTCOLUMNA, c, reinterpret_cast<LPARAM>(&column));
    }
    ShowWindow(parent, SW_SHOW);

    auto* form = new TForm(nullptr);
    form->SetBounds(40, 40, 640, 480);
    form->SetCaption("Our list");
    auto* list = new TListView(form);
    list->SetParent(form);
    list->SetAlign(alClient);
    list->SetViewStyle(vsReport);
    for (const char* caption : captions) {
        TListColumn* column = list->Columns().Add();
        column->SetCaption(caption);
        column->SetWidth(150);
    }
    form->Show();
    Pump();
    HWND ours = backend.WindowOf(list);

    std::vector<double> bareTimes, ourTimes;
    for (int round = 0; round < Rounds; ++round) {
        bareTimes.push_back(BareFill(bare));
        Pump();
        ourTimes.push_back(OurFill(list, ours));
        Pump();
    }
    const double b = Median(bareTimes);
    const double o = Median(ourTimes);
    std::printf("list fill of %d rows x 3 columns, median of %d rounds\n", Rows, Rounds);
    std::printf("bare virtual list: %.2f ms\n", b);
    std::printf("window classes:    %.2f ms\n", o);
    std::printf("ratio: %.2f (goal at most 1.30)\n", o / b);
    delete form;
    DestroyWindow(parent);
    return 0;
}
