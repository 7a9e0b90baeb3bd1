// The object tree: the children of each node, the images, the folder-change handling that
// fills the pages, the Kill command's state and the context menus.
#include "program/app/MainWindow.h"
#include "program/app/InterruptTablePage.h"
#include "program/app/ServiceTablePage.h"
#include "program/app/TreeImages.h"
#include "program/components/WaitCursor.h"

namespace {

// The item a node carries, or null for a null node, so callers need only one test for both.
TTypedItem* ItemOf(const TTreeNode* node)
{
    return node ? static_cast<TTypedItem*>(node->Data()) : nullptr;
}

}  // namespace

void TfrmMainWindow::FormShow(TObject* Sender)
{
    pcDetails->SetActivePage(tshGeneral);
    TreeView->Open();
}

void TfrmMainWindow::TreeViewGetSubFolders(TObject* Sender, TTreeNode* Node, TFolderList* List)
{
    const TTypedItem* item = ItemOf(Node);
    if (!Node) {
        List->AddItem("Processes", new TTypedItem(nkProcesses), true);
        List->AddItem("Used DLLs", new TTypedItem(nkUsedDLLs), true);
        List->AddItem("Device drivers", new TTypedItem(nkDrivers), true);
        if (FDriverHandle != INVALID_HANDLE_VALUE)
            List->AddItem("NTOS Kernel", new TTypedItem(nkKernel), true);
        return;
    }
    if (!item) return;
    switch (item->Kind) {
        case nkProcesses:
            EnsureProcesses();
            for (size_t i = 0; i < FProcesses.size(); ++i)
                if (FProcesses[i].HasName)
                    List->AddItem(FProcesses[i].Name,
                                  new TIndexedTypedItem(nkProcess, static_cast<int>(i)), true);
            break;
        case nkDrivers:
            EnsureDrivers();
            for (size_t i = 0; i < FDrivers.size(); ++i)
                List->AddItem(FDrivers[i].Name,
                              new TIndexedTypedItem(nkDriver, static_cast<int>(i)), false);
            break;
        case nkUsedDLLs:
            EnsureUsedDLLs();
            for (size_t i = 0; i < FUsedDLLs.size(); ++i)
                List->AddItem(FUsedDLLs[i].Name, new TIndexedTypedItem(nkDLL, static_cast<int>(i)),
                              true);
            break;
        case nkProcess: {
            const int p = static_cast<const TIndexedTypedItem*>(item)->Index;
            EnsureModules(p);
            const std::vector<TModuleInfo>& modules = FProcesses.at(static_cast<size_t>(p)).Modules;
            for (size_t m = 0; m < modules.size(); ++m)
                List->AddItem(modules[m].Name,
                              new TIndexedTVItemWithParent(nkModule, static_cast<int>(m), p),
                              false);
            break;
        }
        case nkDLL: {
            const int d = static_cast<const TIndexedTypedItem*>(item)->Index;
            for (const TDLLProcess& user : FUsedDLLs.at(static_cast<size_t>(d)).Users)
                List->AddItem(user.Name, new TIndexedTypedItem(nkProcess, user.ProcessIndex), true);
            break;
        }
        case nkKernel:
            List->AddItem("IDT", new TTypedItem(nkIDT), false);
            List->AddItem("Service Descriptor Table", new TTypedItem(nkServiceTable), false);
            break;
        default:
            break;
    }
}

void TfrmMainWindow::TreeViewFolderChanged(TObject* Sender, TTreeNode* Node)
{
    const TTypedItem* item = ItemOf(Node);
    if (!item) return;
    const TNodeKind oldKind = FCurrentKind;
    FCurrentKind = item->Kind;
    TWaitCursor wait;
    BeginViewsUpdate();
    try {
        if (FCurrentKind != oldKind) PrepareViews();
        switch (FCurrentKind) {
            case nkProcesses:
                FillProcessesPage();
                break;
            case nkDrivers:
                FillDriversPage();
                break;
            case nkUsedDLLs:
                FillUsedDLLsPage();
                break;
            case nkProcess:
                FillProcessPages(static_cast<const TIndexedTypedItem*>(item)->Index);
                break;
            case nkDriver:
                FillDriverPage(static_cast<const TIndexedTypedItem*>(item)->Index);
                break;
            case nkModule:
                FillModulePage(*static_cast<const TIndexedTVItemWithParent*>(item));
                break;
            case nkDLL:
                FillDLLPage(static_cast<const TIndexedTypedItem*>(item)->Index);
                break;
            case nkKernel:
                FillKernelPage();
                break;
            case nkIDT:
                ::FillIDTPage(DetailListView, FDriverHandle, *FProvider, FDrivers, FIDTEntries);
                break;
            case nkServiceTable:
                ::FillServiceTablePage(DetailListView, FDriverHandle, *FProvider, FDrivers,
                                       FServiceEntries);
                break;
            default:
                break;
        }
    } catch (...) {
        EndViewsUpdate();
        throw;
    }
    EndViewsUpdate();
}

// Frees the item along with its node. FreeTypedItem picks the record to delete by Kind, so Kind
// must not change after the item is made.
void TfrmMainWindow::TreeViewDeletion(TObject* Sender, TTreeNode* Node)
{
    FreeTypedItem(ItemOf(Node));
}

void TfrmMainWindow::TreeViewGetImageIndex(TObject* Sender, TTreeNode* Node)
{
    SetNodeImages(Node);
}

void TfrmMainWindow::TreeViewGetSelectedIndex(TObject* Sender, TTreeNode* Node)
{
    SetNodeImages(Node);
}

void TfrmMainWindow::SetNodeImages(TTreeNode* Node)
{
    int image = tiFolder;
    int selected = tiFolder;
    if (const TTypedItem* item = ItemOf(Node)) {
        switch (item->Kind) {
            case nkProcesses:
            case nkDrivers:
            case nkUsedDLLs:
                selected = tiFolderOpen;
                break;
            case nkProcess:
                image = selected = tiProcess;
                break;
            case nkDriver:
                image = selected = tiDriver;
                break;
            case nkModule: {
                const auto* module = static_cast<const TIndexedTVItemWithParent*>(item);
                const TModuleInfo* info = FindModule(module->ParentIndex, module->Index);
                image = selected = info && info->HasName ? tiModule : tiMissing;
                break;
            }
            case nkDLL:
                image = selected = tiModule;
                break;
            default:  // the kernel branch keeps the closed folder
                break;
        }
    }
    if (Node->ImageIndex() != image) Node->SetImageIndex(image);
    if (Node->SelectedIndex() != selected) Node->SetSelectedIndex(selected);
}

// Goes by the tree's current selection, not by Node; with nothing selected both Kill controls are
// disabled.
void TfrmMainWindow::TreeViewChange(TObject* Sender, TTreeNode* Node)
{
    const TTypedItem* item = ItemOf(TreeView->Selected());
    const bool processSelected = item && item->Kind == nkProcess;
    btnKillProcess->SetEnabled(processSelected);
    mnuObjectKillProcess->SetEnabled(processSelected);
}

void TfrmMainWindow::TreeViewMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                                     int Y)
{
    if (Button == mbRight) FPopupPoint = TreeView->ClientToScreen(TPoint(X, Y));
}

void TfrmMainWindow::__dummyPopupPopup(TObject* Sender)
{
    TPopupMenu* menu = nullptr;
    if (const TTypedItem* item = ItemOf(TreeView->Selected())) {
        if (item->Kind == nkProcess)
            menu = ProcessPopupMenu;
        else if (item->Kind == nkModule)
            menu = ModulePopupMenu;
    }
    const TPoint at = FPopupPoint;
    FPopupPoint = TPoint(0, 0);
    if (menu) menu->Popup(at.x, at.y);
}

// Empties the five views after locking each one, so the clearing is not drawn. Each call needs
// exactly one EndViewsUpdate, which must cover the same views.
void TfrmMainWindow::BeginViewsUpdate()
{
    DetailListView->Items().BeginUpdate();
    DetailListView->Items().Clear();
    ProcessDLLsListView->Items().BeginUpdate();
    ProcessDLLsListView->Items().Clear();
    PHierarchyTV->Items().BeginUpdate();
    PHierarchyTV->Items().Clear();
    HandlesListView->Items().BeginUpdate();
    HandlesListView->Items().Clear();
    EnvironmentListView->Items().BeginUpdate();
    EnvironmentListView->Items().Clear();
}

void TfrmMainWindow::EndViewsUpdate()
{
    DetailListView->Items().EndUpdate();
    ProcessDLLsListView->Items().EndUpdate();
    PHierarchyTV->Items().EndUpdate();
    HandlesListView->Items().EndUpdate();
    EnvironmentListView->Items().EndUpdate();
}
