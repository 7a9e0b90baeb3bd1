// The process tabs: the modules of one process, its environment, and the hierarchy of all
// processes.
#include <cstdint>

#include "program/app/EnvironmentRows.h"
#include "program/app/MainWindow.h"
#include "program/app/TreeImages.h"

namespace {

// Hierarchy nodes carry a number (a process id, or a missing parent's id), not a pointer.
void* NumberData(DWORD value)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(value));
}

int32_t DataNumber(const TTreeNode* node)
{
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(node->Data()));
}

AnsiString ProcessNodeText(const TProcessInfo& process)
{
    return IntToStr(process.Pid) + " - " + process.Name;
}

}  // namespace

void TfrmMainWindow::FillProcessDLLsTab(int processIndex)
{
    EnsureModules(processIndex);
    const std::vector<TModuleInfo>& modules =
        FProcesses.at(static_cast<size_t>(processIndex)).Modules;
    // A list that could not be made is one stand-in entry: its text says why the tab is empty.
    if (modules.size() == 1 && !modules[0].HasName) {
        AddRow(ProcessDLLsListView, modules[0].FullName, "", "", "", tiMissing, nullptr);
        return;
    }
    // The first module is the process's own image: the General info page shows it.
    for (size_t m = 1; m < modules.size(); ++m) {
        const TModuleInfo& module = modules[m];
        AddRow(ProcessDLLsListView, module.FullName, FormatAddress(module.BaseAddress),
               FormatGroupedNumber(static_cast<DWORD>(module.ImageSize)), module.Description,
               tiModule, new TIndexedTVItemWithParent(nkModule, static_cast<int>(m), processIndex));
    }
}

void TfrmMainWindow::FillEnvironmentTab(int processIndex)
{
    const TProcessInfo& process = FProcesses.at(static_cast<size_t>(processIndex));
    for (const auto& row : EnvironmentRows(process.EnvironmentStrings.Strings()))
        AddRow(EnvironmentListView, row.first, row.second, tiProperty, nullptr);
}

void TfrmMainWindow::FillProcessHierarchy()
{
    TTreeNodes& nodes = PHierarchyTV->Items();
    AddChildProcesses(nullptr, 0);
    for (const TProcessInfo& process : FProcesses) {
        if (process.ParentValid) continue;
        TTreeNode* placeholder =
            nodes.AddChild(nullptr, IntToStr(process.ParentPid) + "<process already terminated>");
        placeholder->SetImageIndex(tiMissing);
        placeholder->SetSelectedIndex(tiMissing);
        placeholder->SetData(NumberData(process.ParentPid));
        TTreeNode* node = nodes.AddChild(placeholder, ProcessNodeText(process));
        node->SetData(NumberData(process.Pid));
        AddChildProcesses(node, process.Pid);
    }
    for (int i = 0; i < nodes.RootCount(); ++i) nodes.Root(i)->Expand(true);
}

void TfrmMainWindow::AddChildProcesses(TTreeNode* Parent, DWORD ParentPid)
{
    for (const TProcessInfo& process : FProcesses) {
        if (process.ParentPid != ParentPid || !process.ParentValid) continue;
        // A valid link always points to a process created strictly earlier, so no chain of
        // them returns to a process and the recursion ends. The idle process (id 0, if it is
        // listed) would be its own parent: it stays at the top level only.
        if (Parent == nullptr && ParentPid == 0 && process.Pid == 0) {
            TTreeNode* node = PHierarchyTV->Items().AddChild(nullptr, ProcessNodeText(process));
            node->SetData(NumberData(process.Pid));
            continue;
        }
        TTreeNode* node = PHierarchyTV->Items().AddChild(Parent, ProcessNodeText(process));
        node->SetData(NumberData(process.Pid));
        AddChildProcesses(node, process.Pid);
    }
}

void TfrmMainWindow::PHierarchyTVCompare(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2,
                                         int Data, int& Compare)
{
    Compare = static_cast<int32_t>(static_cast<uint32_t>(DataNumber(Node1)) -
                                   static_cast<uint32_t>(DataNumber(Node2)));
}

void TfrmMainWindow::PHierarchyTVGetImageIndex(TObject* Sender, TTreeNode* Node)
{
    if (Node->ImageIndex() != tiMissing) {
        if (Node->ImageIndex() != tiProcess) Node->SetImageIndex(tiProcess);
        if (Node->SelectedIndex() != tiProcess) Node->SetSelectedIndex(tiProcess);
    }
}
