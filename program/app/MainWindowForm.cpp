// The main window's form resource: every control with its design values, and the wiring of the
// event handlers the resource names.
#include "program/app/MainWindow.h"
#include "program/app/HandleTypeImages.h"
#include "program/app/HandlesTab.h"
#include "program/app/TreeImages.h"
#include "program/kernel/SystemTables.h"

namespace {

// The owner given to the constructor frees the component, so callers keep the returned pointer but
// must not delete it.
template <class T>
T* Make(TComponent* owner, const char* name)
{
    T* component = new T(owner);
    component->SetName(name);
    return component;
}

// Owner and parent play different parts: the owner decides when the control is freed, the parent
// is the window it appears in and whose area the alignment divides. A control placed with alNone
// needs its own SetBounds afterwards, as Toolbar971 does.
template <class T>
T* Place(TComponent* owner, TWinControl* parent, const char* name, TAlign align)
{
    T* control = Make<T>(owner, name);
    control->SetParent(parent);
    control->SetAlign(align);
    return control;
}

// Items are appended, so the order of the calls is the order in the menu. A caption of "-" gives a
// separator line, and an ampersand marks the access key. The click handler is attached later, in
// ConnectEvents.
TMenuItem* AddItem(TComponent* owner, TMenuItem* parent, const char* name, const char* caption,
                   TShortCut shortCut = scNone)
{
    TMenuItem* item = Make<TMenuItem>(owner, name);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    parent->Add(item);
    return item;
}

// Buttons are 23 wide and sit at the top of the bar, so the caller supplies only the left edge. In
// a hint with a bar character, the part before it is the short pop-up text and the part after it
// the longer text.
TToolbarButton97* AddButton(TComponent* owner, TToolbar97* bar, const char* name, int left,
                            const char* hint, TStockPicture picture)
{
    TToolbarButton97* button = Make<TToolbarButton97>(owner, name);
    button->SetParent(bar);
    button->SetBounds(left, 0, 23, 22);
    button->SetHint(hint);
    button->SetShowHint(true);
    button->SetGlyph(picture);
    return button;
}

// A separator is 6 wide, so the control after it starts at its left edge plus 6: the one at 75
// puts btnAbout at 81.
TToolbarSep97* AddSeparator(TComponent* owner, TToolbar97* bar, const char* name, int left)
{
    TToolbarSep97* separator = Make<TToolbarSep97>(owner, name);
    separator->SetParent(bar);
    separator->SetBounds(left, 0, 6, 22);
    return separator;
}

// Report view, read-only, whole-row selection, small images, filling its sheet.
TSmartListView* PlaceList(TComponent* owner, TWinControl* parent, const char* name,
                          TCustomImageList* images)
{
    // The list gets no columns here, and a report view shows its rows only through columns, so
    // they have to be added before the list is of use. HideSelection is off so that the selected
    // row stays marked when the focus moves elsewhere.
    auto* list = Place<TSmartListView>(owner, parent, name, alClient);
    list->SetViewStyle(vsReport);
    list->SetReadOnly(true);
    list->SetRowSelect(true);
    list->SetHideSelection(false);
    list->SetSmallImages(images);
    return list;
}

TTabSheet* AddSheet(TComponent* owner, TPageControl* pages, const char* name, const char* caption)
{
    // A sheet joins its page control through SetPageControl instead of SetParent, and the order of
    // these calls is the order of the tabs.
    TTabSheet* sheet = Make<TTabSheet>(owner, name);
    sheet->SetPageControl(pages);
    sheet->SetCaption(caption);
    return sheet;
}

}  // namespace

void TfrmMainWindow::CreateControls()
{
    SetName("frmMainWindow");
    SetCaption("NT Vantorel");
    SetClientWidth(711);
    SetClientHeight(576);
    SetPosition(poDefault);
    SetWindowState(wsMaximized);

    // Image lists.
    TreeImageList = Make<TImageList>(this, "TreeImageList");
    for (TStockPicture picture : TreeImagePictures) TreeImageList->Add(picture);
    HandlesImageListNT4 = Make<TImageList>(this, "HandlesImageListNT4");
    AddHandleTypeImages(*HandlesImageListNT4, TSystemTables::NT4);
    HandlesImageListW2K = Make<TImageList>(this, "HandlesImageListW2K");
    // The Linux flavour's descriptor kinds take the place of the newer system's pictures.
    AddHandleTypeImages(*HandlesImageListW2K, RunningHandleImages() == TSystemTables::Linux
                                                  ? TSystemTables::Linux
                                                  : TSystemTables::W2K);

    // Menus.
    MainMenu1 = Make<TMainMenu>(this, "MainMenu1");
    TMenuItem* root = MainMenu1->Items();
    mnuComputer = AddItem(this, root, "mnuComputer", "&Computer");
    mnuComputerConnect =
        AddItem(this, mnuComputer, "mnuComputerConnect", "Co&nnect...", ShortCut(VK_F3, 0));
    mnuComputerConnect->SetEnabled(false);
    // Offered only where a viewer without root can start the helper by authenticating.
    mnuComputerStartHelper = AddItem(this, mnuComputer, "mnuComputerStartHelper",
                                     "&Authenticate to start the helper...");
    mnuComputerStartHelper->SetVisible(false);
    N2 = AddItem(this, mnuComputer, "N2", "-");
    mnuComputerExit = AddItem(this, mnuComputer, "mnuComputerExit", "E&xit");
    mnuObject = AddItem(this, root, "mnuObject", "&Object");
    mnuObjectKillProcess = AddItem(this, mnuObject, "mnuObjectKillProcess", "&Kill process");
    mnuView = AddItem(this, root, "mnuView", "&View");
    mnuViewRefresh = AddItem(this, mnuView, "mnuViewRefresh", "&Refresh", ShortCut(VK_F5, 0));
    mnuTools = AddItem(this, root, "mnuTools", "&Tools");
    mnuTools->SetVisible(false);
    mnuSysModalMes = AddItem(this, mnuTools, "mnuSysModalMes", "&System modal message boxes");
    mnuSysModalMes->SetEnabled(false);
    mnuHelp = AddItem(this, root, "mnuHelp", "&Help");
    mnuHelpAbout = AddItem(this, mnuHelp, "mnuHelpAbout", "&About", ShortCut(VK_F1, 0));
    SetMenu(MainMenu1);

    ProcessPopupMenu = Make<TPopupMenu>(this, "ProcessPopupMenu");
    mnuProcessKillPopup = AddItem(this, ProcessPopupMenu->Items(), "mnuProcessKillPopup", "&Kill");
    ModulePopupMenu = Make<TPopupMenu>(this, "ModulePopupMenu");
    __dummyPopup = Make<TPopupMenu>(this, "__dummyPopup");

    // Toolbar.
    Dock97 = Place<TDock97>(this, this, "Dock97", alTop);
    Dock97->SetHeight(27);
    Dock97->SetBoundLines(blTop);
    Toolbar971 = Place<TToolbar97>(this, Dock97, "Toolbar971", alNone);
    Toolbar971->SetCaption("Toolbar");
    Toolbar971->SetBounds(0, 0, 110, 26);
    btnConnect =
        AddButton(this, Toolbar971, "btnConnect", 0, "connect|Connect to remote host", spConnect);
    btnConnect->SetVisible(false);
    btnConnect->SetEnabled(false);
    ToolbarSep972 = AddSeparator(this, Toolbar971, "ToolbarSep972", 23);
    ToolbarSep972->SetVisible(false);
    btnKillProcess = AddButton(this, Toolbar971, "btnKillProcess", 29, "Kill process", spKill);
    btnRefresh = AddButton(this, Toolbar971, "btnRefresh", 52, "Refresh", spRefresh);
    ToolbarSep971 = AddSeparator(this, Toolbar971, "ToolbarSep971", 75);
    btnAbout = AddButton(this, Toolbar971, "btnAbout", 81, "About", spAbout);

    StatusBar1 = Place<TStatusBar>(this, this, "StatusBar1", alBottom);
    StatusBar1->SetHeight(16);

    // The tree and the splitter.
    TreeView = Place<TSmartTreeView>(this, this, "TreeView", alLeft);
    TreeView->SetWidth(247);
    TreeView->SetReadOnly(true);
    TreeView->SetHideSelection(false);
    TreeView->SetIndent(19);
    TreeView->SetSortType(stData);
    TreeView->SetImages(TreeImageList);
    TreeView->SetPopupMenu(__dummyPopup);
    Splitter = Place<TSplitter>(this, this, "Splitter", alLeft);
    Splitter->SetLeft(247);
    Splitter->SetWidth(2);
    Splitter->SetCursor(crHSplit);

    // The pages.
    Panel1 = Place<TPanel>(this, this, "Panel1", alClient);
    Panel1->SetBevelOuter(bvNone);
    Panel1->SetBorderWidth(2);
    Panel1->SetCaption("More features soon to come");
    pcDetails = Place<TPageControl>(this, Panel1, "pcDetails", alClient);

    tshGeneral = AddSheet(this, pcDetails, "tshGeneral", "General info");
    DetailListView = PlaceList(this, tshGeneral, "DetailListView", TreeImageList);

    tshProcessDLLs = AddSheet(this, pcDetails, "tshProcessDLLs", "Process DLLs");
    ProcessDLLsListView = PlaceList(this, tshProcessDLLs, "ProcessDLLsListView", TreeImageList);

    tshPHierar = AddSheet(this, pcDetails, "tshPHierar", "Processes hierarchy");
    pnlHierarchyNote = Place<TPanel>(this, tshPHierar, "pnlHierarchyNote", alTop);
    pnlHierarchyNote->SetHeight(29);
    pnlHierarchyNote->SetBevelOuter(bvLowered);
    pnlHierarchyNote->SetCaption("Note! Due to nature of WinNT this tree may look strange :)");
    PHierarchyTV = Place<TTreeView>(this, tshPHierar, "PHierarchyTV", alClient);
    PHierarchyTV->SetReadOnly(true);
    PHierarchyTV->SetIndent(19);
    PHierarchyTV->SetImages(TreeImageList);
    PHierarchyTV->SetSortType(stData);

    tshHandles = AddSheet(this, pcDetails, "tshHandles", "Handles");
    pnlHandlesTop = Place<TPanel>(this, tshHandles, "pnlHandlesTop", alTop);
    pnlHandlesTop->SetHeight(26);
    pnlHandlesTop->SetBevelOuter(bvNone);
    pnlHandlesTop->SetCaption("");
    chkShowUnnamed = Make<TCheckBox>(this, "chkShowUnnamed");
    chkShowUnnamed->SetParent(pnlHandlesTop);
    chkShowUnnamed->SetBounds(8, 5, 200, 17);
    chkShowUnnamed->SetCaption("Show &unnamed handles");
    HandlesListView = PlaceList(this, tshHandles, "HandlesListView", HandlesImageListNT4);

    tshEnvironment = AddSheet(this, pcDetails, "tshEnvironment", "Environment");
    EnvironmentListView = PlaceList(this, tshEnvironment, "EnvironmentListView", TreeImageList);
    AddColumn(EnvironmentListView, "Variable", 200, taLeftJustify);
    AddColumn(EnvironmentListView, "Value", 500, taLeftJustify);

    pcDetails->SetActivePage(tshGeneral);
}

void TfrmMainWindow::ConnectEvents()
{
    OnShow = [this](TObject* s) { FormShow(s); };

    TreeView->OnGetSubFolders = [this](TObject* s, TTreeNode* n, TFolderList* l) {
        TreeViewGetSubFolders(s, n, l);
    };
    TreeView->OnFolderChanged = [this](TObject* s, TTreeNode* n) { TreeViewFolderChanged(s, n); };
    TreeView->OnDeletion = &TfrmMainWindow::TreeViewDeletion;
    TreeView->OnGetImageIndex = [this](TObject* s, TTreeNode* n) { TreeViewGetImageIndex(s, n); };
    TreeView->OnGetSelectedIndex = [this](TObject* s, TTreeNode* n) {
        TreeViewGetSelectedIndex(s, n);
    };
    TreeView->OnChange = [this](TObject* s, TTreeNode* n) { TreeViewChange(s, n); };
    TreeView->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        TreeViewMouseUp(s, b, sh, x, y);
    };
    __dummyPopup->OnPopup = [this](TObject* s) { __dummyPopupPopup(s); };

    PHierarchyTV->OnCompare = [this](TObject* s, TTreeNode* a, TTreeNode* b, int d, int& r) {
        PHierarchyTVCompare(s, a, b, d, r);
    };
    PHierarchyTV->OnGetImageIndex = [this](TObject* s, TTreeNode* n) {
        PHierarchyTVGetImageIndex(s, n);
    };

    const TNotifyEvent kill = [this](TObject* s) { mnuObjectKillProcessClick(s); };
    const TNotifyEvent refresh = [this](TObject* s) { mnuViewRefreshClick(s); };
    const TNotifyEvent about = [this](TObject* s) { mnuHelpAboutClick(s); };
    const TNotifyEvent connect = [this](TObject* s) { mnuComputerConnectClick(s); };
    mnuComputerConnect->OnClick = connect;
    btnConnect->OnClick = connect;
    mnuComputerExit->OnClick = [this](TObject* s) { mnuComputerExitClick(s); };
    mnuComputerStartHelper->OnClick = [this](TObject* s) { mnuComputerStartHelperClick(s); };
    mnuObjectKillProcess->OnClick = kill;
    btnKillProcess->OnClick = kill;
    mnuProcessKillPopup->OnClick = kill;
    mnuViewRefresh->OnClick = refresh;
    btnRefresh->OnClick = refresh;
    mnuSysModalMes->OnClick = [this](TObject* s) { mnuSysModalMesClick(s); };
    mnuHelpAbout->OnClick = about;
    btnAbout->OnClick = about;

    const TLVColumnClickEvent columnClick = [this](TObject* s, TListColumn* c) {
        DetailListViewColumnClick(s, c);
    };
    for (TSmartListView* list :
         {DetailListView, ProcessDLLsListView, HandlesListView, EnvironmentListView}) {
        list->OnColumnClick = columnClick;
        list->OnDeletion = &TfrmMainWindow::ListViewDeletion;
    }
    DetailListView->OnCompare = [this](TObject* s, TListItem* a, TListItem* b, int d, int& r) {
        DetailListViewCompare(s, a, b, d, r);
    };
    ProcessDLLsListView->OnCompare = [this](TObject* s, TListItem* a, TListItem* b, int d, int& r) {
        ProcessDLLsListViewCompare(s, a, b, d, r);
    };
    HandlesListView->OnCompare = [this](TObject* s, TListItem* a, TListItem* b, int d, int& r) {
        HandlesListViewCompare(s, a, b, d, r);
    };
    EnvironmentListView->OnCompare = [this](TObject* s, TListItem* a, TListItem* b, int d, int& r) {
        EnvironmentListViewCompare(s, a, b, d, r);
    };
    chkShowUnnamed->OnClick = [this](TObject*) {
        ::chkShowUnnamedClick(HandlesListView, chkShowUnnamed, FDriverAvailable, FDriverHandle,
                              FProcesses);
    };
    DetailListView->OnDblClick = [this](TObject* s) { DetailListViewDblClick(s); };
    EnvironmentListView->OnDblClick = [this](TObject* s) { EnvironmentListViewDblClick(s); };
}
