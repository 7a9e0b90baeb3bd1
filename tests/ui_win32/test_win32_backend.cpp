// The common-controls backend driven without a person: forms are shown on the screen, input
// is sent to the system's controls as the system would deliver it, and both what the controls
// show and what the window classes hold afterwards are checked.
#include "platform/ui/win32/Win32Api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Toolbar97.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/win32/Win32Backend.h"
#include "platform/ui/win32/Win32Pictures.h"

namespace {

// Each test gets its own backend and a form of 500 by 400 that is not yet shown. Tests usually
// build their controls first and then call Show, after which the system windows can be asked for
// their state.
class Win32BackendTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend is made before the form and, in TearDown, destroyed after it, so it exists
        // for the form's whole life.
        backend = std::make_unique<TWin32Backend>(GetModuleHandleA(nullptr));
        form = new TForm(nullptr);
        form->SetBounds(50, 50, 500, 400);
        form->SetCaption("Backend test");
    }
    void TearDown() override
    {
        delete form;
        backend.reset();
    }
    void Show()
    {
        form->Show();
        // Messages still waiting after the form is shown are handled here, so a test starts from a
        // settled window.
        backend->ProcessMessages();
    }
    HWND Window(const TComponent* c) const { return backend->WindowOf(c); }
    // A left click in the client point of the window, as the mouse delivers it.
    static void Click(HWND w, int x, int y, UINT down = WM_LBUTTONDOWN)
    {
        // SendMessage calls the window procedure directly, so the effect can be checked as soon as
        // this returns. The point is in client coordinates and packed into lParam. A double click
        // counts as the left button, and no button-up message follows.
        SendMessageA(w, down, down == WM_RBUTTONDOWN ? MK_RBUTTON : MK_LBUTTON, MAKELPARAM(x, y));
    }

    std::unique_ptr<TWin32Backend> backend;
    // TearDown deletes just this form. Controls are created with it as their owner and are not
    // deleted by the tests.
    TForm* form = nullptr;
};

// Reads the text back from the control, not from the model. The buffer starts zeroed, so a cell
// without text gives an empty string, and a text longer than 255 characters is cut.
AnsiString ListText(HWND list, int row, int column)
{
    char buffer[256] = {};
    ListView_GetItemText(list, row, column, buffer, sizeof(buffer));
    return buffer;
}

// The counterpart of ListText for a tree node, with the same 255 character limit. The item handle
// in the structure says which node is meant; the control copies its text into the buffer.
AnsiString TreeText(HWND tree, HTREEITEM item)
{
    char buffer[256] = {};
    TVITEMA tv{};
    tv.mask = TVIF_TEXT | TVIF_HANDLE;
    tv.hItem = item;
    tv.pszText = buffer;
    tv.cchTextMax = sizeof(buffer);
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
    return buffer;
}

TEST_F(Win32BackendTest, FormWindowShowsCaptionAndClientSizeAndClosesThroughTheForm)
{
    Show();
    HWND w = Window(form);
    ASSERT_TRUE(w);
    char caption[64] = {};
    GetWindowTextA(w, caption, sizeof(caption));
    EXPECT_STREQ("Backend test", caption);
    RECT client;
    GetClientRect(w, &client);
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. They equal
    // the numbers given to SetBounds, which therefore set the client area and not the outer frame.
    EXPECT_EQ(500, client.right);
    EXPECT_EQ(400, client.bottom);
    EXPECT_TRUE(IsWindowVisible(w));

    bool asked = false;
    // The first WM_CLOSE is refused by the handler, and the form must stay visible. This shows
    // that the message goes through the form's own close query before anything is hidden.
    form->OnCloseQuery = [&](TObject*, bool& canClose) {
        asked = true;
        canClose = false;
    };
    SendMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(form->Visible());
    // With no handler the close is allowed. The form is hidden but not deleted, so it can still be
    // asked for its state and TearDown can free it.
    form->OnCloseQuery = nullptr;
    SendMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(form->Visible());
    EXPECT_FALSE(IsWindowVisible(w));
}

TEST_F(Win32BackendTest, AlignedControlsShareTheClientArea)
{
    auto* top = new TPanel(form);
    top->SetParent(form);
    top->SetAlign(alTop);
    top->SetHeight(30);
    auto* bar = new TStatusBar(form);
    bar->SetParent(form);
    bar->SetAlign(alBottom);
    bar->SetHeight(20);
    bar->SetSimplePanel(true);
    bar->SetSimpleText("42 processes");
    auto* list = new TListView(form);
    list->SetParent(form);
    list->SetAlign(alClient);
    Show();
    RECT r;
    GetWindowRect(Window(list), &r);
    // GetWindowRect answers in screen coordinates. A RECT has the layout of two points, so a count
    // of 2 converts both corners to the form's client coordinates.
    MapWindowPoints(nullptr, Window(form), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(0, r.left);
    EXPECT_EQ(30, r.top);
    EXPECT_EQ(500, r.right);
    // The list gets what the others leave: it starts below the 30 pixels of the panel and ends at
    // 400 - 20 = 380, above the status bar.
    EXPECT_EQ(380, r.bottom);
    char text[64] = {};
    SendMessageA(Window(bar), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    EXPECT_STREQ("42 processes", text);
    // Hiding a control gives its room to the client-aligned one.
    top->Hide();
    // The rectangle is read right after Hide with no message processing between, so the new layout
    // has to be applied within that call. The top goes from 30 to 0.
    GetWindowRect(Window(list), &r);
    MapWindowPoints(nullptr, Window(form), reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(0, r.top);
}

TEST_F(Win32BackendTest, DraggingTheSplitterResizesTheControlAgainstIt)
{
    auto* tree = new TTreeView(form);
    tree->SetParent(form);
    tree->SetAlign(alLeft);
    tree->SetWidth(150);
    auto* splitter = new TSplitter(form);
    splitter->SetParent(form);
    splitter->SetAlign(alLeft);
    // The tree and the splitter are both aligned left. A Left of 150, equal to the tree's width,
    // puts the splitter against the tree's right edge.
    splitter->SetLeft(150);
    splitter->SetWidth(4);
    auto* list = new TListView(form);
    list->SetParent(form);
    list->SetAlign(alClient);
    Show();
    HWND w = Window(splitter);
    // The press point is the middle of the splitter's 4 pixels. It is turned into screen
    // coordinates once, before the splitter moves, and stays the origin of every later move.
    POINT start{2, 100};
    ClientToScreen(w, &start);
    // The mouse as the system moves it: the cursor first, then the message.
    auto mouse = [&](UINT msg, int dx) {
        // dx counts from the press point and not from the previous move, so the width expected
        // after a move is 150 + dx.
        SetCursorPos(start.x + dx, start.y);
        SendMessageA(w, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(2 + dx, 100));
    };
    mouse(WM_LBUTTONDOWN, 0);
    mouse(WM_MOUSEMOVE, 40);
    // 150 + 40 = 190, already applied during the drag and before the button is released.
    EXPECT_EQ(190, tree->Width());
    mouse(WM_MOUSEMOVE, -200);
    // 150 - 200 would be negative, so the width stops at the splitter's minimum.
    EXPECT_EQ(splitter->MinSize(), tree->Width());
    mouse(WM_MOUSEMOVE, 25);
    mouse(WM_LBUTTONUP, 25);
    // 150 + 25 = 175: the move is measured from the width at the press, not from the minimum
    // reached just before.
    EXPECT_EQ(175, tree->Width());
    RECT r;
    GetWindowRect(Window(tree), &r);
    EXPECT_EQ(175, r.right - r.left);
    // Released, the mouse moves nothing.
    mouse(WM_MOUSEMOVE, 80);
    // If the drag were still going on, the width would now be 150 + 80 = 230.
    EXPECT_EQ(175, tree->Width());
}

TEST_F(Win32BackendTest, ListIsVirtualAndAskedForTextsAndABracketDrawsOnce)
{
    auto* list = new TListView(form);
    list->SetParent(form);
    list->SetAlign(alClient);
    list->SetViewStyle(vsReport);
    const char* captions[] = {"Name", "PID", "Path"};
    for (const char* caption : captions) {
        TListColumn* c = list->Columns().Add();
        c->SetCaption(caption);
        c->SetWidth(100);
    }
    list->Columns()[1]->SetAlignment(taRightJustify);
    Show();
    HWND w = Window(list);
    // With LVS_OWNERDATA the control keeps no texts of its own and asks for each one when it needs
    // it, so the texts read below come from the model.
    EXPECT_NE(0, GetWindowLongA(w, GWL_STYLE) & LVS_OWNERDATA);

    // Building and showing the list may already have counted, so the test compares the difference.
    const int before = backend->RebuildCount();
    list->Items().BeginUpdate();
    for (int i = 0; i < 5000; ++i) {
        TListItem* item = list->Items().Add();
        item->SetCaption("row" + IntToStr(i));
        item->SubItems().Add(IntToStr(i * 4));
        item->SubItems().Add("C:\\x\\" + IntToStr(i));
    }
    list->Items().EndUpdate();
    // The 5000 additions and their texts make one rebuild, done when the bracket closes.
    EXPECT_EQ(1, backend->RebuildCount() - before);
    EXPECT_EQ(5000, ListView_GetItemCount(w));
    // Column 0 is the caption and column n is sub-item n - 1. Row 4999 therefore shows 4999 * 4 =
    // 19996 in column 1. Column 3 lies past the last sub-item and must give an empty text, not an
    // error.
    struct Cell {
        int row, column;
        const char* text;
    } cells[] = {{0, 0, "row0"}, {4999, 1, "19996"}, {123, 2, "C:\\x\\123"}, {7, 3, ""}};
    for (const Cell& c : cells) EXPECT_EQ(c.text, ListText(w, c.row, c.column)) << c.row;

    HWND header = ListView_GetHeader(w);
    EXPECT_EQ(3, Header_GetItemCount(header));
    HDITEMA column{};
    // The mask names the fields the header fills in; the others stay zero.
    column.mask = HDI_FORMAT | HDI_WIDTH;
    SendMessageA(header, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&column));
    // The format holds other flags besides the alignment, so it is masked before the comparison.
    EXPECT_EQ(HDF_RIGHT, column.fmt & HDF_JUSTIFYMASK);
    EXPECT_EQ(100, column.cxy);

    // Deleting rows and changing a text are drawn from the model again.
    list->Items().Delete(0);
    // After the deletion, row 0 is the former "row1", and that is the item renamed here. No
    // bracket is open, so the control must be up to date at once.
    list->Items()[0]->SetCaption("first");
    EXPECT_EQ(4999, ListView_GetItemCount(w));
    EXPECT_EQ("first", ListText(w, 0, 0));
}

TEST_F(Win32BackendTest, ListInputGoesToTheModel)
{
    auto* list = new TListView(form);
    list->SetParent(form);
    list->SetAlign(alClient);
    list->SetViewStyle(vsReport);
    list->SetRowSelect(true);
    list->Columns().Add()->SetWidth(120);
    list->Columns().Add()->SetWidth(120);
    for (int i = 0; i < 10; ++i) list->Items().Add()->SetCaption("item" + IntToStr(i));
    // -1 is no column's index, so a click that never arrives cannot look like a right one.
    int clickedColumn = -1;
    list->OnColumnClick = [&](TObject*, TListColumn* c) { clickedColumn = c->Index(); };
    int doubleClicks = 0;
    list->OnDblClick = [&](TObject*) { ++doubleClicks; };
    Show();
    HWND w = Window(list);

    RECT row;
    // The rectangle is in the list's client coordinates, which is what Click expects.
    ListView_GetItemRect(w, 3, &row, LVIR_BOUNDS);
    Click(w, row.left + 5, (row.top + row.bottom) / 2);
    ASSERT_TRUE(list->Selected());
    EXPECT_EQ(3, list->Selected()->Index());
    // The model and the control are asked separately, since each could hold a selection the other
    // does not. A search from -1 begins at the first row.
    EXPECT_EQ(3, ListView_GetNextItem(w, -1, LVNI_SELECTED));

    // Keys move the model's selection; the control shows it.
    MSG key{w, WM_KEYDOWN, VK_DOWN, 0, 0, {0, 0}};
    // The key goes through the backend's Dispatch and not straight to the window, so that the
    // backend can handle it before the control does. Down moves the selection from row 3 to row 4.
    backend->Dispatch(key);
    EXPECT_EQ(4, list->Selected()->Index());
    EXPECT_EQ(4, ListView_GetNextItem(w, -1, LVNI_SELECTED));

    // The double click is sent as a message of its own, so the test does not depend on the
    // system's double-click time.
    Click(w, row.left + 5, (row.top + row.bottom) / 2, WM_LBUTTONDBLCLK);
    EXPECT_EQ(1, doubleClicks);

    // A list view reports a click on a column header to its parent with this notification. The
    // test fills it in by hand: iItem is -1 because no row is involved, and iSubItem is the
    // column.
    NMLISTVIEW header{};
    header.hdr.hwndFrom = w;
    header.hdr.idFrom = 0;
    header.hdr.code = LVN_COLUMNCLICK;
    header.iItem = -1;
    header.iSubItem = 1;
    SendMessageA(GetParent(w), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    EXPECT_EQ(1, clickedColumn);
}

// What a key types goes to the list's type-ahead (the control's own search would move a
// selection the model does not know), and a row's info tip holds the texts its columns cut.
TEST_F(Win32BackendTest, ListTypeAheadAndInfoTipsGoThroughTheModel)
{
    auto* list = new TListView(form);
    list->SetParent(form);
    list->SetAlign(alClient);
    list->SetViewStyle(vsReport);
    list->Columns().Add()->SetWidth(120);
    list->Columns().Add()->SetWidth(60);
    // 9 + 200 + 11 = 220 characters, far wider than the 60 pixels of the second column, yet short
    // enough for the tip buffer below.
    const AnsiString path = "/usr/lib/" + AnsiString(200, 'p') + "/libwide.so";
    for (int i = 0; i < 10; ++i) {
        TListItem* item = list->Items().Add();
        item->SetCaption("item" + IntToStr(i));
        // Row 7 alone has a text that its column cuts; the "x" of the other rows fits.
        item->SubItems().Add(i == 7 ? path : AnsiString("x"));
    }
    Show();
    HWND w = Window(list);

    for (const char ch : AnsiString("item7")) {
        // The cast through unsigned char keeps a character above 127 from becoming a huge number
        // by sign extension. All five messages carry the time 0, so they form one search text:
        // "item" fits every row and the "7" decides.
        MSG typed{w, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(ch)), 0, 0, {0, 0}};
        backend->Dispatch(typed);
    }
    ASSERT_TRUE(list->Selected());
    EXPECT_EQ(7, list->Selected()->Index());
    EXPECT_EQ(7, ListView_GetNextItem(w, -1, LVNI_SELECTED));
    // A character whose message came a while later starts anew: the next item after it.
    MSG later{w, WM_CHAR, 'i', 0, 5000, {0, 0}};
    // Its time is 5000 ms after the others, so "i" is a new search and not the end of "item7i".
    // Every row begins with it, so the row after 7 is chosen.
    backend->Dispatch(later);
    EXPECT_EQ(8, list->Selected()->Index());

    const auto infoTip = [&](int row) {
        // The buffer starts with text in it, so a row with nothing cut passes only if the handler
        // writes an empty string. Leaving the buffer alone would fail for row 2.
        char text[1024] = "left over";
        NMLVGETINFOTIPA tip{};
        tip.hdr.hwndFrom = w;
        tip.hdr.code = LVN_GETINFOTIPA;
        tip.pszText = text;
        tip.cchTextMax = sizeof text;
        tip.iItem = row;
        SendMessageA(GetParent(w), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
        AnsiString whole;
        // A long tip may be broken into lines, so the line breaks are dropped before the text is
        // compared with the path.
        for (const char* c = text; *c; ++c)
            if (*c != '\n') whole += *c;
        return whole;
    };
    EXPECT_EQ(infoTip(7), path);
    EXPECT_EQ(infoTip(2), "");
}

TEST_F(Win32BackendTest, TreeExpandsOnDemandAndSelectsThroughTheModel)
{
    auto* tree = new TTreeView(form);
    tree->SetParent(form);
    tree->SetAlign(alClient);
    TTreeNode* root = tree->Items().AddChild(nullptr, "Processes");
    // The node is said to have children while it has none, so the control draws an expand button
    // and the children can be added on demand.
    root->SetHasChildren(true);
    tree->Items().AddChild(nullptr, "Drivers");
    int expansions = 0;
    tree->OnExpanding = [&](TObject*, TTreeNode* node, bool& allow) {
        ++expansions;
        // The level is filled only while it is empty, so expanding the node again would not add
        // the same names twice.
        if (node->Count() == 0)
            for (const char* name : {"wineserver", "explorer.exe", "services.exe"})
                tree->Items().AddChild(node, name);
    };
    Show();
    HWND w = Window(tree);
    // The children do not exist yet, so the two top nodes are all there is.
    EXPECT_EQ(2u, TreeView_GetCount(w));
    HTREEITEM first = TreeView_GetRoot(w);
    EXPECT_EQ("Processes", TreeText(w, first));

    // A click on the expand button asks the model, which fills the level.
    RECT r;
    // TRUE asks for the rectangle of the label alone. The button lies to the left of it, in the
    // indent, so the click goes half an indent and one pixel left of the label. With an indent of
    // 19, that is 9 + 1 = 10 pixels.
    TreeView_GetItemRect(w, first, &r, TRUE);
    Click(w, r.left - TreeView_GetIndent(w) / 2 - 1, (r.top + r.bottom) / 2);
    EXPECT_EQ(1, expansions);
    EXPECT_TRUE(root->Expanded());
    // Two top nodes and the three children added by the handler.
    EXPECT_EQ(5u, TreeView_GetCount(w));
    // Both the mask passed in and the test of the result pick out the expanded bit, so other state
    // bits do not matter.
    EXPECT_NE(0u, TreeView_GetItemState(w, first, TVIS_EXPANDED) & TVIS_EXPANDED);
    HTREEITEM child = TreeView_GetChild(w, first);
    EXPECT_EQ("wineserver", TreeText(w, child));
    EXPECT_EQ("explorer.exe", TreeText(w, TreeView_GetNextSibling(w, child)));

    // A click on a label selects the node.
    HTREEITEM second = TreeView_GetNextSibling(w, child);
    TreeView_GetItemRect(w, second, &r, TRUE);
    Click(w, r.left + 3, (r.top + r.bottom) / 2);
    ASSERT_TRUE(tree->Selected());
    EXPECT_EQ("explorer.exe", tree->Selected()->Text());
    // The control's own selection must be the same node as the model's.
    EXPECT_EQ(second, TreeView_GetSelection(w));

    // Nodes deleted and added by the model are drawn in their places.
    root->Item(0)->Delete();
    tree->Items().AddChildFirst(root, "smss.exe");
    // The first child, "wineserver", was deleted and the new node put in front of the rest. The
    // count stays at 5 - 1 + 1 = 5.
    EXPECT_EQ("smss.exe", TreeText(w, TreeView_GetChild(w, first)));
    EXPECT_EQ(5u, TreeView_GetCount(w));
    tree->Items().Clear();
    EXPECT_EQ(0u, TreeView_GetCount(w));
}

TEST_F(Win32BackendTest, TabsAreTheVisibleSheetsAndAClickOnATabActivatesItsSheet)
{
    auto* pages = new TPageControl(form);
    pages->SetParent(form);
    pages->SetAlign(alClient);
    TTabSheet* sheets[3];
    const char* captions[] = {"Modules", "Handles", "Used DLLs"};
    for (int i = 0; i < 3; ++i) {
        sheets[i] = new TTabSheet(form);
        sheets[i]->SetPageControl(pages);
        sheets[i]->SetCaption(captions[i]);
    }
    // From here on, tab numbers and sheet numbers differ: tab 1 belongs to sheets[2], because the
    // hidden sheet has no tab.
    sheets[1]->SetTabVisible(false);
    pages->SetActivePage(sheets[0]);
    Show();
    HWND w = Window(pages);
    EXPECT_EQ(2, TabCtrl_GetItemCount(w));
    char text[32] = {};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    SendMessageA(w, TCM_GETITEMA, 1, reinterpret_cast<LPARAM>(&item));
    EXPECT_STREQ("Used DLLs", text);

    RECT tab;
    TabCtrl_GetItemRect(w, 1, &tab);
    Click(w, (tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    // The clicked tab has to be translated back to its sheet. Using its number directly would
    // activate the hidden sheets[1].
    EXPECT_EQ(sheets[2], pages->ActivePage());
    EXPECT_EQ(1, TabCtrl_GetCurSel(w));
    EXPECT_TRUE(IsWindowVisible(Window(sheets[2])));
    EXPECT_FALSE(IsWindowVisible(Window(sheets[0])));

    sheets[1]->SetTabVisible(true);
    EXPECT_EQ(3, TabCtrl_GetItemCount(w));
    // Showing the middle sheet puts a tab in front of the active one. The active sheet is the
    // same, but its tab number goes from 1 to 2.
    EXPECT_EQ(2, TabCtrl_GetCurSel(w));
}

TEST_F(Win32BackendTest, MenusShowShortCutsAndEnabledStateAndChoicesReachTheItems)
{
    auto* menu = new TMainMenu(form);
    auto* computer = new TMenuItem(form);
    computer->SetCaption("&Computer");
    menu->Items()->Add(computer);
    auto* refresh = new TMenuItem(form);
    refresh->SetCaption("&Refresh");
    refresh->SetShortCut(ShortCut(VK_F5, 0));
    computer->Add(refresh);
    auto* kill = new TMenuItem(form);
    kill->SetCaption("&Kill");
    kill->SetEnabled(false);
    computer->Add(kill);
    int refreshes = 0;
    refresh->OnClick = [&](TObject*) { ++refreshes; };
    form->SetMenu(menu);
    Show();
    HWND w = Window(form);
    HMENU bar = GetMenu(w);
    ASSERT_TRUE(bar);
    HMENU sub = GetSubMenu(bar, 0);
    char text[64] = {};
    GetMenuStringA(sub, 0, text, sizeof(text), MF_BYPOSITION);
    // The short-cut is part of the item's text, parted from the caption by a tab character, which
    // Windows uses to set it in a column of its own.
    EXPECT_STREQ("&Refresh\tF5", text);
    EXPECT_NE(0u, GetMenuState(sub, 1, MF_BYPOSITION) & MF_GRAYED);

    // A choice in a menu arrives as WM_COMMAND with the item's id in the low word and 0 in the
    // high word. The id is read from the menu, so the test does not rely on how ids are given out.
    SendMessageA(w, WM_COMMAND, MAKEWPARAM(GetMenuItemID(sub, 0), 0), 0);
    EXPECT_EQ(1, refreshes);
    // The short-cut reaches the item through the key entry point.
    MSG key{w, WM_KEYDOWN, VK_F5, 0, 0, {0, 0}};
    backend->Dispatch(key);
    EXPECT_EQ(2, refreshes);

    // A change of the menu is drawn from the loop.
    kill->SetEnabled(true);
    backend->ProcessMessages();
    // The submenu is fetched again from the window, because the handle taken earlier need not
    // outlive the redrawing of the menu.
    sub = GetSubMenu(GetMenu(w), 0);
    EXPECT_EQ(0u, GetMenuState(sub, 1, MF_BYPOSITION) & MF_GRAYED);
}

TEST_F(Win32BackendTest, ToolbarButtonsHaveHintsAndClicksReachTheButtons)
{
    auto* dock = new TDock97(form);
    dock->SetParent(form);
    dock->SetAlign(alTop);
    dock->SetHeight(28);
    auto* toolbar = new TToolbar97(form);
    toolbar->SetParent(dock);
    auto* refresh = new TToolbarButton97(form);
    refresh->SetParent(toolbar);
    refresh->SetGlyph(spRefresh);
    refresh->SetHint("Refresh|Reads the machine again");
    auto* sep = new TToolbarSep97(form);
    sep->SetParent(toolbar);
    auto* kill = new TToolbarButton97(form);
    kill->SetParent(toolbar);
    kill->SetGlyph(spKill);
    kill->SetEnabled(false);
    int clicks = 0;
    refresh->OnClick = [&](TObject*) { ++clicks; };
    Show();
    HWND w = Window(toolbar);
    ASSERT_TRUE(w);
    // The separator counts as a button here, so "kill" is at index 2 and not 1.
    EXPECT_EQ(3, SendMessageA(w, TB_BUTTONCOUNT, 0, 0));
    TBBUTTON b{};
    SendMessageA(w, TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&b));
    EXPECT_EQ(0, b.fsState & TBSTATE_ENABLED);
    // The structure is read again for button 0, because the click and the hint below need the
    // command id of "refresh".
    SendMessageA(w, TB_GETBUTTON, 0, reinterpret_cast<LPARAM>(&b));
    // A toolbar reports a click to its parent with the button's command id and its own window in
    // lParam, and the test sends that message itself.
    SendMessageA(GetParent(w), WM_COMMAND, MAKEWPARAM(b.idCommand, BN_CLICKED),
                 reinterpret_cast<LPARAM>(w));
    EXPECT_EQ(1, clicks);

    NMTTDISPINFOA tip{};
    // The tooltip control asks for its text by notification. It names itself as the sender and the
    // button by its command id.
    tip.hdr.hwndFrom = reinterpret_cast<HWND>(SendMessageA(w, TB_GETTOOLTIPS, 0, 0));
    tip.hdr.idFrom = b.idCommand;
    tip.hdr.code = TTN_GETDISPINFOA;
    SendMessageA(GetParent(w), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip));
    // Of the hint "Refresh|Reads the machine again", the tooltip shows the part before the bar.
    EXPECT_STREQ("Refresh", tip.lpszText);

    kill->SetEnabled(true);
    SendMessageA(w, TB_GETBUTTON, 2, reinterpret_cast<LPARAM>(&b));
    // The change shows in the control straight away, with no call to ProcessMessages.
    EXPECT_NE(0, b.fsState & TBSTATE_ENABLED);
}

TEST_F(Win32BackendTest, EditAndCheckBoxFollowTheModelAndTypingSetsTheText)
{
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 200, 22);
    edit->SetText("notepad");
    auto* box = new TCheckBox(form);
    box->SetParent(form);
    box->SetBounds(10, 40, 200, 22);
    box->SetCaption("Show all");
    Show();
    char text[64] = {};
    GetWindowTextA(Window(edit), text, sizeof(text));
    EXPECT_STREQ("notepad", text);
    SetWindowTextA(Window(edit), "regedit");  // as typing does: EN_CHANGE follows
    EXPECT_EQ("regedit", edit->Text());

    EXPECT_EQ(BST_UNCHECKED, SendMessageA(Window(box), BM_GETCHECK, 0, 0));
    // The notification is sent by hand with the id 0, so the control has to be found by the window
    // in lParam. The system's check box was not really clicked, so the BST_CHECKED read below must
    // have been put there from the model.
    SendMessageA(Window(form), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                 reinterpret_cast<LPARAM>(Window(box)));
    EXPECT_TRUE(box->Checked());
    EXPECT_EQ(BST_CHECKED, SendMessageA(Window(box), BM_GETCHECK, 0, 0));
}

// A control that counts the posted message it receives.
class TReceiver : public TPanel {
public:
    using TPanel::TPanel;
    // Messages from WM_USER up are free for a window class's own use, so this one does not collide
    // with the system's.
    static constexpr UINT Message = WM_USER + 7;
    int Received = 0;
    void WndProc(TMessage& message) override
    {
        // The message ends here and is not passed to the base class; everything else is.
        if (message.Msg == Message) {
            ++Received;
            return;
        }
        TPanel::WndProc(message);
    }
};

TEST_F(Win32BackendTest, TimersPostedMessagesAndTheLoopRunUntilTheMainFormCloses)
{
    TForm* main = nullptr;
    // CreateForm sets the pointer, and the form it makes is the one whose closing ends Run.
    Application->CreateForm(main);
    auto* receiver = new TReceiver(main);
    receiver->SetParent(main);
    int ticks = 0;
    auto* timer = new TTimer(main);
    timer->SetInterval(20);
    // The first tick posts one message; later ticks wait for its arrival. The form closes only
    // after at least three ticks and a received message, so Run cannot end before both have
    // worked. If the message never came, the loop would go on and the test would hang instead of
    // failing.
    timer->SetOnTimer([&](TObject*) {
        if (++ticks == 1) Application->PostMessage(receiver, TReceiver::Message, 0, 0);
        if (receiver->Received > 0 && ticks >= 3) main->Close();
    });
    Application->Run();
    EXPECT_GE(ticks, 3);
    // Exactly one, however many ticks there were, since a single message was posted.
    EXPECT_EQ(1, receiver->Received);
    EXPECT_FALSE(main->Visible());
    // Closing has hidden the form but not freed it. It is deleted here, while the backend still
    // exists.
    delete main;
}

TEST_F(Win32BackendTest, ModalFormRunsItsOwnLoopWithTheOtherWindowsDisabled)
{
    // The fixture's form is shown first, so that there is another window for the modal form to
    // disable.
    Show();
    auto* dialog = new TForm(nullptr);
    dialog->SetBorderStyle(bsDialog);
    dialog->SetPosition(poScreenCenter);
    dialog->SetBounds(0, 0, 300, 120);
    auto* ok = new TButton(dialog);
    ok->SetParent(dialog);
    ok->SetBounds(100, 80, 80, 24);
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);
    bool ownerDisabled = false;
    bool centred = false;
    // ShowModal blocks, so whatever has to be seen or done during it runs from this timer.
    auto* timer = new TTimer(dialog);
    timer->SetInterval(20);
    timer->SetOnTimer([&](TObject*) {
        // The timer stops itself first, so the checks and the key press happen once.
        timer->SetEnabled(false);
        ownerDisabled = !IsWindowEnabled(Window(form));
        RECT r;
        GetWindowRect(Window(dialog), &r);
        const int screenMiddle = GetSystemMetrics(SM_CXSCREEN) / 2;
        // The two halvings can each round, so a difference of up to 2 pixels is accepted.
        centred = std::abs((r.left + r.right) / 2 - screenMiddle) <= 2;
        // Enter presses the default button.
        MSG key{Window(ok), WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        // The button's result, mrOk, ends the modal loop and becomes the answer of ShowModal.
        backend->Dispatch(key);
    });
    EXPECT_EQ(mrOk, dialog->ShowModal());
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(centred);
    // The other window must be usable again by the time ShowModal has returned.
    EXPECT_TRUE(IsWindowEnabled(Window(form)));
    delete dialog;
}

TEST_F(Win32BackendTest, ImageListsHoldTheStockPicturesOfTheirEntries)
{
    HIMAGELIST stock = backend->StockPictures();
    ASSERT_TRUE(stock);
    EXPECT_EQ(StockPictureCount, ImageList_GetImageCount(stock));
    // A local without an owner: it is destroyed at the end of the test, before TearDown destroys
    // the backend.
    TImageList images(nullptr);
    images.Add(spFolder);
    images.Add(spProcess);
    images.Add(spNone);
    HIMAGELIST list = backend->ImageListOf(&images);
    ASSERT_TRUE(list);
    // The spNone entry takes a place too, so an index into the image list is the same in the
    // system's list.
    EXPECT_EQ(3, ImageList_GetImageCount(list));
    // A change of the image list makes its system list anew.
    images.Add(spModule);
    // The handle is asked for again after the change, and the earlier one is no longer used. 3 + 1
    // = 4 pictures.
    HIMAGELIST again = backend->ImageListOf(&images);
    EXPECT_EQ(4, ImageList_GetImageCount(again));
}

}  // namespace
