// The main window: the object tree on the left, the tabbed detail pages on the right, the
// commands in the menu, the toolbar and the context menus. It owns the information provider,
// the helper driver's device handle and the five snapshot lists the tree and pages show.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/Win32.h"
#include "platform/rtl/BusyScope.h"
#include "platform/ui/Vcl.h"
#include "program/app/BaseWindow.h"
#include "program/app/DriverNotice.h"
#include "program/app/TypedItems.h"
#include "program/components/SmartExplorer.h"
#include "program/kernel/InterruptTable.h"
#include "program/kernel/ServiceTable.h"
#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/LocalPSAPI.h"
#include "program/sysinfo/UsedDLLs.h"

// What the window reaches outside itself when it is made and destroyed. The program uses
// the system's (SystemMainWindowServices); tests hand in a recorded provider and a driver
// that opens or not.
struct TMainWindowServices {
    std::function<std::unique_ptr<TLocalPSAPI>()> CreateProvider;
    // Installs, starts and opens the helper driver from its file; leaves the handle as it was
    // when it cannot.
    std::function<void(const AnsiString& imagePath, HANDLE& handle)> InstallAndOpenDriver;
    // Stops and deletes the helper's service.
    std::function<void()> RemoveDriverService;
    // Why the kernel views are missing after InstallAndOpenDriver left no handle, and whether
    // authenticating can start the helper (DriverNotice.h). None: nothing is said.
    std::function<TDriverNotice()> MissingDriverNotice;
    // Starts the helper for this user after authentication and opens its device, leaving the
    // handle as it was when that fails; the status line that says how it went.
    std::function<AnsiString(const AnsiString& imagePath, HANDLE& handle)> StartHelperForUser;
    // What to say once the helper behind the open device has gone (DriverNotice.h); asked
    // every few seconds while the device is open. None: it is not asked.
    std::function<TDriverNotice(HANDLE device)> LostDriverNotice;
};
const TMainWindowServices& SystemMainWindowServices();

class TfrmMainWindow : public TfrmBaseWindow {
public:
    explicit TfrmMainWindow(TComponent* AOwner,
                            const TMainWindowServices& services = SystemMainWindowServices());
    ~TfrmMainWindow() override;

    // Controls (form resource).
    TDock97* Dock97;
    TToolbar97* Toolbar971;
    TToolbarButton97* btnConnect;
    TToolbarSep97* ToolbarSep972;
    TToolbarButton97* btnKillProcess;
    TToolbarButton97* btnRefresh;
    TToolbarSep97* ToolbarSep971;
    TToolbarButton97* btnAbout;
    TSmartTreeView* TreeView;
    TSplitter* Splitter;
    TPanel* Panel1;
    TPageControl* pcDetails;
    TTabSheet* tshGeneral;
    TSmartListView* DetailListView;
    TTabSheet* tshProcessDLLs;
    TSmartListView* ProcessDLLsListView;
    TTabSheet* tshPHierar;
    TPanel* pnlHierarchyNote;
    TTreeView* PHierarchyTV;
    TTabSheet* tshHandles;
    TPanel* pnlHandlesTop;
    TCheckBox* chkShowUnnamed;
    TSmartListView* HandlesListView;
    TTabSheet* tshEnvironment;
    TSmartListView* EnvironmentListView;
    TStatusBar* StatusBar1;
    TMainMenu* MainMenu1;
    TMenuItem* mnuComputer;
    TMenuItem* mnuComputerConnect;
    TMenuItem* mnuComputerStartHelper;
    TMenuItem* N2;
    TMenuItem* mnuComputerExit;
    TMenuItem* mnuObject;
    TMenuItem* mnuObjectKillProcess;
    TMenuItem* mnuView;
    TMenuItem* mnuViewRefresh;
    TMenuItem* mnuTools;
    TMenuItem* mnuSysModalMes;
    TMenuItem* mnuHelp;
    TMenuItem* mnuHelpAbout;
    TPopupMenu* ProcessPopupMenu;
    TMenuItem* mnuProcessKillPopup;
    TPopupMenu* ModulePopupMenu;
    TPopupMenu* __dummyPopup;
    TImageList* TreeImageList;
    TImageList* HandlesImageListNT4;
    TImageList* HandlesImageListW2K;

    // State, read by tests and by the kernel pages.
    TLocalPSAPI* Provider() const { return FProvider.get(); }
    HANDLE DriverHandle() const { return FDriverHandle; }
    bool DriverAvailable() const { return FDriverAvailable; }
    TNodeKind CurrentKind() const { return FCurrentKind; }
    const AnsiString& BaseCaption() const { return FBaseCaption; }
    TPoint PopupPoint() const { return FPopupPoint; }
    std::vector<TProcessInfo>& Processes() { return FProcesses; }
    std::vector<TDriverInfo>& Drivers() { return FDrivers; }
    std::vector<TLoadedDLL>& UsedDLLs() { return FUsedDLLs; }

    void SetCaptionSuffix(const AnsiString& suffix);

    // Ensure operations: each builds its list only when the list is empty.
    void EnsureProcesses();
    void EnsureModules(int processIndex);
    void EnsureDrivers();
    void EnsureUsedDLLs();

    // Object tree.
    void FormShow(TObject* Sender);
    void TreeViewGetSubFolders(TObject* Sender, TTreeNode* Node, TFolderList* List);
    void TreeViewFolderChanged(TObject* Sender, TTreeNode* Node);
    static void TreeViewDeletion(TObject* Sender, TTreeNode* Node);
    void TreeViewGetImageIndex(TObject* Sender, TTreeNode* Node);
    void TreeViewGetSelectedIndex(TObject* Sender, TTreeNode* Node);
    void TreeViewChange(TObject* Sender, TTreeNode* Node);
    void TreeViewMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void __dummyPopupPopup(TObject* Sender);
    void SetNodeImages(TTreeNode* Node);
    void BeginViewsUpdate();
    void EndViewsUpdate();

    // Detail pages.
    void PrepareViews();
    void BuildDetailColumns();
    void BuildProcessDLLsColumns();
    void BuildHandlesColumns();
    void FillProcessesPage();
    void FillDriversPage();
    void FillUsedDLLsPage();
    void FillDLLPage(int dllIndex);
    void FillDriverPage(int driverIndex);
    void FillProcessPages(int processIndex);
    void FillModulePage(const TIndexedTVItemWithParent& item);
    void FillKernelPage();

    // Process pages.
    void FillProcessDLLsTab(int processIndex);
    void FillEnvironmentTab(int processIndex);
    void FillProcessHierarchy();
    void AddChildProcesses(TTreeNode* Parent, DWORD ParentPid);
    void PHierarchyTVCompare(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2, int Data,
                             int& Compare);
    void PHierarchyTVGetImageIndex(TObject* Sender, TTreeNode* Node);

    // Commands.
    void mnuViewRefreshClick(TObject* Sender);
    void mnuObjectKillProcessClick(TObject* Sender);
    void mnuHelpAboutClick(TObject* Sender);
    void mnuComputerExitClick(TObject* Sender);
    void mnuComputerConnectClick(TObject* Sender);
    void mnuComputerStartHelperClick(TObject* Sender);
    void mnuSysModalMesClick(TObject* Sender);
    void DetailListViewDblClick(TObject* Sender);
    void EnvironmentListViewDblClick(TObject* Sender);
    void DetailListViewColumnClick(TObject* Sender, TListColumn* Column);
    void DetailListViewCompare(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data,
                               int& Compare);
    void ProcessDLLsListViewCompare(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data,
                                    int& Compare);
    void HandlesListViewCompare(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data,
                                int& Compare);
    void EnvironmentListViewCompare(TObject* Sender, TListItem* Item1, TListItem* Item2, int Data,
                                    int& Compare);

    // The text of the About box.
    static AnsiString AboutText();

    // Module m of process p, or null when either position is outside its list.
    const TModuleInfo* FindModule(int p, int m) const;

private:
    // Builds the controls with their design values (the form resource).
    void CreateControls();
    void ConnectEvents();
    // A list row's typed item goes with the row.
    static void ListViewDeletion(TObject* Sender, TListItem* Item);
    // The status line says why the kernel views are missing, and the Computer menu offers to
    // authenticate where that can start the helper.
    void ShowDriverNotice(const TDriverNotice& notice);
    // Says on the status line when the helper behind the open device has gone.
    void WatchTheHelper(TObject* sender);
    // The helper's file for the program's own (InstalledDriverPath).
    static AnsiString DriverFilePath();

    TMainWindowServices FServices;
    // The snapshots and tables below the window classes show this window's hourglass.
    TBusyHook FPreviousBusyHook;
    std::unique_ptr<TLocalPSAPI> FProvider;
    HANDLE FDriverHandle = INVALID_HANDLE_VALUE;
    bool FDriverAvailable = false;
    TTimer* FHelperWatch = nullptr;  // asks LostDriverNotice while the device is open
    AnsiString FBaseCaption;
    TNodeKind FCurrentKind = 0;
    std::vector<TProcessInfo> FProcesses;
    std::vector<TDriverInfo> FDrivers;
    std::vector<TLoadedDLL> FUsedDLLs;
    std::vector<TIDTEntry> FIDTEntries;
    std::vector<TNTCallDescriptor> FServiceEntries;
    TPoint FPopupPoint;
};
