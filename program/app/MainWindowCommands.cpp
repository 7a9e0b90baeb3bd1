// The commands of the main window (Refresh, Kill process, About, Exit and the two inert
// placeholders), the property dialog from the lists, and sorting by a column header.
#include "program/app/AppMessages.h"
#include "program/app/MainWindow.h"
#include "program/app/PropertyDlg.h"
#include "program/components/WaitCursor.h"
#include "program/sysinfo/FileHelpers.h"

namespace {

// The kind of each column of a list, by column position; a column past the end compares as
// text.
struct TCompareKinds {
    // Positions here follow the column sets that the MainWindowPages code builds for the same
    // list, so moving or inserting a column there means changing the matching row of kinds too.
    std::vector<CompareKind> Kinds;
    CompareKind Of(int column) const
    {
        // The range test comes before the index. ServiceTableKinds has five entries, so columns 0
        // to 4 are looked up, while column 5 or -1 falls through to kind 0.
        return column >= 0 && static_cast<size_t>(column) < Kinds.size()
                   ? Kinds[static_cast<size_t>(column)]
                   : CompareKind(0);
    }
};

// The processes page shows image name, PID, owner and description. Only PID, at position 1,
// departs from text comparison.
const TCompareKinds ProcessesKinds = {{0, 1, 0, 0}};
const TCompareKinds DriversKinds = {{0, 0, 2, 0}};
const TCompareKinds UsedDLLsKinds = {{0, 1, 0}};
const TCompareKinds DLLKinds = {{0, 2, 0}};
const TCompareKinds IDTKinds = {{4, 0, 5, 0, 0, 0}};
const TCompareKinds ServiceTableKinds = {{4, 0, 2, 1, 0}};
const TCompareKinds ProcessDLLsKinds = {{0, 2, 3, 0}};
const TCompareKinds HandlesKinds = {{4, 0, 0}};
const TCompareKinds EnvironmentKinds = {{0, 0}};

// The kinds of the General info list for the shown node kind; null where it does not sort.
const TCompareKinds* DetailKinds(TNodeKind kind)
{
    switch (kind) {
        case nkProcesses:
            return &ProcessesKinds;
        case nkDrivers:
            return &DriversKinds;
        case nkUsedDLLs:
            return &UsedDLLsKinds;
        case nkDLL:
            return &DLLKinds;
        case nkIDT:
            return &IDTKinds;
        case nkServiceTable:
            return &ServiceTableKinds;
        default:
            return nullptr;
    }
}

}  // namespace

// The lists are emptied before the tree refreshes, so a handler that runs during the refresh
// cannot read old entries. Typed items keep positions in these lists, and such a position means
// something only for the contents it was made from.
void TfrmMainWindow::mnuViewRefreshClick(TObject* Sender)
{
    TWaitCursor wait;
    FProcesses.clear();
    FDrivers.clear();
    FUsedDLLs.clear();
    FIDTEntries.clear();
    FServiceEntries.clear();
    TreeView->Refresh();
}

void TfrmMainWindow::mnuComputerStartHelperClick(TObject* Sender)
{
    if (FDriverAvailable || !FServices.StartHelperForUser) return;
    AnsiString status;
    {
        TWaitCursor wait;  // the authentication dialog is the agent's; the window waits for it
        status = FServices.StartHelperForUser(DriverFilePath(), FDriverHandle);
    }
    FDriverAvailable = FDriverHandle != INVALID_HANDLE_VALUE;
    TDriverNotice notice;
    notice.Status = status;
    notice.CanAuthenticate = !FDriverAvailable;  // another try stays possible
    ShowDriverNotice(notice);
    // The kernel branch and the Handles tab appear with the device: the pages are prepared
    // anew, as after a change of node kind.
    if (!FDriverAvailable) return;
    FCurrentKind = 0;
    mnuViewRefreshClick(mnuViewRefresh);
}

void TfrmMainWindow::mnuObjectKillProcessClick(TObject* Sender)
{
    if (ShowAppMessage("Do you really want to kill this process?",
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The command is enabled only while a process node is selected; a stale click (from the
    // context menu of a node that is gone) finds nothing to do.
    const TTreeNode* node = TreeView->Selected();
    const auto* item = node ? static_cast<const TTypedItem*>(node->Data()) : nullptr;
    if (!item || item->Kind != nkProcess) return;
    const int index = static_cast<const TIndexedTypedItem*>(item)->Index;
    if (index < 0 || static_cast<size_t>(index) >= FProcesses.size()) return;
    const TProcessInfo& process = FProcesses[static_cast<size_t>(index)];
    FProvider->KillProcess(process.Pid, process.CreationTime);
    mnuViewRefreshClick(mnuViewRefresh);
}

AnsiString TfrmMainWindow::AboutText()
{
    return "NT Vantorel\n"
           "Version " +
           GetOwnVersionText() +
           "\n\n"
           "A viewer of the running state of this machine, written by the Vantorel developers.";
}

void TfrmMainWindow::mnuHelpAboutClick(TObject* Sender)
{
    Application->MessageBox(AboutText(), "About", MB_OK | MB_ICONINFORMATION);
}

void TfrmMainWindow::mnuComputerExitClick(TObject* Sender)
{
    Close();
}

void TfrmMainWindow::mnuComputerConnectClick(TObject* Sender)
{
}

void TfrmMainWindow::mnuSysModalMesClick(TObject* Sender)
{
}

void TfrmMainWindow::DetailListViewDblClick(TObject* Sender)
{
    if (FCurrentKind != nkProcess && FCurrentKind != nkModule) return;
    const TListItem* row = DetailListView->Selected();
    if (row && row->SubItems().Count() > 0) ShowPropertyDialog(row->Caption(), row->SubItems()[0]);
}

void TfrmMainWindow::EnvironmentListViewDblClick(TObject* Sender)
{
    const TListItem* row = EnvironmentListView->Selected();
    if (row && row->SubItems().Count() > 0) ShowPropertyDialog(row->Caption(), row->SubItems()[0]);
}

void TfrmMainWindow::DetailListViewColumnClick(TObject* Sender, TListColumn* Column)
{
    auto* list = dynamic_cast<TCustomListView*>(Sender);
    if (!list || !Column) return;
    TWaitCursor wait;
    list->CustomSort(nullptr, Column->Index());
}

void TfrmMainWindow::DetailListViewCompare(TObject* Sender, TListItem* Item1, TListItem* Item2,
                                           int Data, int& Compare)
{
    // On a page without kinds, Compare keeps the value the caller gave it.
    if (const TCompareKinds* kinds = DetailKinds(FCurrentKind))
        Compare = CompareListItems(Item1, Item2, Data, kinds->Of(Data));
}

void TfrmMainWindow::ProcessDLLsListViewCompare(TObject* Sender, TListItem* Item1, TListItem* Item2,
                                                int Data, int& Compare)
{
    Compare = CompareListItems(Item1, Item2, Data, ProcessDLLsKinds.Of(Data));
}

void TfrmMainWindow::HandlesListViewCompare(TObject* Sender, TListItem* Item1, TListItem* Item2,
                                            int Data, int& Compare)
{
    Compare = CompareListItems(Item1, Item2, Data, HandlesKinds.Of(Data));
}

void TfrmMainWindow::EnvironmentListViewCompare(TObject* Sender, TListItem* Item1, TListItem* Item2,
                                                int Data, int& Compare)
{
    Compare = CompareListItems(Item1, Item2, Data, EnvironmentKinds.Of(Data));
}

// A row owns the typed item in its Data, and this is where the item is released. Rows of the
// property pages carry null there, so null is also handed to FreeTypedItem.
void TfrmMainWindow::ListViewDeletion(TObject* Sender, TListItem* Item)
{
    FreeTypedItem(static_cast<TTypedItem*>(Item->Data()));
}
