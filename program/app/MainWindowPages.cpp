// The detail pages: which tabs show for the selected kind, the column sets, and the rows of
// the General info list.
#include "program/app/MainWindow.h"
#include "program/app/HandlesTab.h"
#include "program/app/PageNotices.h"
#include "program/app/TreeImages.h"
#include "program/sysinfo/ProcessProperties.h"

namespace {

// The captions are pointers to string literals, so nothing here owns or frees them.
struct TColumnSpec {
    const char* Caption;
    int Width;
    TAlignment Alignment;
};

constexpr TAlignment L = taLeftJustify;
constexpr TAlignment R = taRightJustify;

const std::vector<TColumnSpec>& DetailColumnsFor(TNodeKind kind)
{
    static const std::vector<TColumnSpec> none;
    static const std::vector<TColumnSpec> processes = {
        {"Full Image Name", 350, L}, {"PID", 40, R}, {"Owner", 150, L}, {"Description", 250, L}};
    static const std::vector<TColumnSpec> drivers = {{"Driver", 100, L},
                                                     {"Full Image Name", 300, L},
                                                     {"Image Base", 100, R},
                                                     {"Description", 250, L}};
    static const std::vector<TColumnSpec> usedDLLs = {
        {"Full Image Name", 350, L}, {"Refs", 60, R}, {"Description", 300, L}};
    static const std::vector<TColumnSpec> properties = {{"Property", 140, L}, {"Value", 500, L}};
    static const std::vector<TColumnSpec> dll = {
        {"Process", 350, L}, {"Load address", 100, R}, {"Description", 300, L}};
    static const std::vector<TColumnSpec> kernel = {{"", 500, R}};
    static const std::vector<TColumnSpec> idt = {{"INT#", 40, R},       {"Name", 150, L},
                                                 {"Handler", 100, L},   {"Type", 60, L},
                                                 {"Attributes", 80, L}, {"Driver", 250, L}};
    static const std::vector<TColumnSpec> services = {
        {"#", 40, R}, {"Name", 200, L}, {"Handler", 80, L}, {"Stack", 60, R}, {"Driver", 250, L}};
    switch (kind) {
        case nkProcesses:
            return processes;
        case nkDrivers:
            return drivers;
        case nkUsedDLLs:
            return usedDLLs;
        case nkProcess:
        case nkDriver:
        case nkModule:
            return properties;
        case nkDLL:
            return dll;
        case nkKernel:
            return kernel;
        case nkIDT:
            return idt;
        case nkServiceTable:
            return services;
        default:
            return none;
    }
}

// The property pages and the blank page do not sort.
bool DetailColumnsSort(TNodeKind kind)
{
    // The test names the exceptions, so a newly added node kind counts as sortable until it is
    // listed here. Its header clicks then need an entry in DetailKinds to have any effect on the
    // order.
    return kind != nkProcess && kind != nkDriver && kind != nkModule && kind != nkKernel;
}

void AddColumns(TCustomListView* list, const std::vector<TColumnSpec>& columns)
{
    for (const TColumnSpec& column : columns)
        AddColumn(list, column.Caption, column.Width, column.Alignment);
}

// The one-row-per-property pages: image 7, no typed item.
void AddProperty(TCustomListView* list, const AnsiString& name, const AnsiString& value)
{
    AddRow(list, name, value, tiProperty, nullptr);
}

}  // namespace

void TfrmMainWindow::PrepareViews()
{
    const bool process = FCurrentKind == nkProcess;
    tshProcessDLLs->SetTabVisible(process);
    tshHandles->SetTabVisible(process && FDriverAvailable);
    tshEnvironment->SetTabVisible(process);
    if (!pcDetails->ActivePage() || !pcDetails->ActivePage()->TabVisible())
        pcDetails->SetActivePage(tshGeneral);
    tshPHierar->SetTabVisible(FCurrentKind == nkProcesses);
    if (!pcDetails->ActivePage() || !pcDetails->ActivePage()->TabVisible())
        pcDetails->SetActivePage(tshGeneral);
    if (tshProcessDLLs->TabVisible()) BuildProcessDLLsColumns();
    if (tshHandles->TabVisible()) BuildHandlesColumns();
    BuildDetailColumns();
}

void TfrmMainWindow::BuildDetailColumns()
{
    DetailListView->Columns().Clear();
    DetailListView->SetColumnClick(true);
    if (!DetailColumnsSort(FCurrentKind)) DetailListView->SetColumnClick(false);
    AddColumns(DetailListView, DetailColumnsFor(FCurrentKind));
}

// The order must agree with ProcessDLLsKinds and with the values FillProcessDLLsTab passes to
// AddRow.
void TfrmMainWindow::BuildProcessDLLsColumns()
{
    ProcessDLLsListView->Columns().Clear();
    ProcessDLLsListView->SetColumnClick(true);
    AddColumns(ProcessDLLsListView, {{"Full Dll Name", 350, L},
                                     {"Load base", 100, R},
                                     {"Size", 70, R},
                                     {"Description", 250, L}});
}

void TfrmMainWindow::BuildHandlesColumns()
{
    HandlesListView->Columns().Clear();
    HandlesListView->SetColumnClick(true);
    AddColumns(HandlesListView, {{"#", 60, R}, {"Type", 100, L}, {"Name", 700, L}});
}

void TfrmMainWindow::FillProcessesPage()
{
    EnsureProcesses();
    for (size_t i = 0; i < FProcesses.size(); ++i) {
        const TProcessInfo& process = FProcesses[i];
        if (!process.HasName) continue;
        AddRow(DetailListView, process.FullName, IntToStr(process.Pid), process.Owner,
               process.Description, tiProcess,
               new TIndexedTypedItem(nkProcess, static_cast<int>(i)));
    }
    FillProcessHierarchy();
}

void TfrmMainWindow::FillDriversPage()
{
    EnsureDrivers();
    for (size_t i = 0; i < FDrivers.size(); ++i) {
        const TDriverInfo& driver = FDrivers[i];
        AddRow(DetailListView, driver.Name, driver.FullName, FormatAddress(driver.ImageBase),
               driver.Description, tiDriver, new TIndexedTypedItem(nkDriver, static_cast<int>(i)));
    }
}

void TfrmMainWindow::FillUsedDLLsPage()
{
    EnsureUsedDLLs();
    const AnsiString notice = UsedDLLsNotice();
    if (!notice.empty()) AddRow(DetailListView, notice, "", "", tiMissing, nullptr);
    for (size_t i = 0; i < FUsedDLLs.size(); ++i) {
        const TLoadedDLL& dll = FUsedDLLs[i];
        AddRow(DetailListView, dll.FullName, IntToStr(static_cast<long long>(dll.Users.size())),
               dll.Description, tiModule, new TIndexedTypedItem(nkDLL, static_cast<int>(i)));
    }
}

void TfrmMainWindow::FillDLLPage(int dllIndex)
{
    const TLoadedDLL& dll = FUsedDLLs.at(static_cast<size_t>(dllIndex));
    for (size_t u = 0; u < dll.Users.size(); ++u) {
        const TDLLProcess& user = dll.Users[u];
        AddRow(DetailListView, user.FullName,
               FormatAddress(GetLoadAddress(dll, FProcesses, static_cast<int>(u))),
               user.Description, tiProcess, nullptr);
    }
}

void TfrmMainWindow::FillDriverPage(int driverIndex)
{
    const TDriverInfo& driver = FDrivers.at(static_cast<size_t>(driverIndex));
    AddProperty(DetailListView, "Full image name", driver.FullName);
    AddProperty(DetailListView, "Image base", FormatAddress(driver.ImageBase));
    AddProperty(DetailListView, "Image size",
                FormatGroupedNumber(static_cast<DWORD>(driver.ImageSize)));
    AddProperty(DetailListView, "Description", driver.Description);
}

void TfrmMainWindow::FillProcessPages(int processIndex)
{
    const TProcessInfo& process = FProcesses.at(static_cast<size_t>(processIndex));
    AnsiString parent = IntToStr(process.ParentPid);
    if (process.ParentValid)
        if (const TProcessInfo* parentProcess = FindProcess(FProcesses, process.ParentPid))
            parent += "  (" + parentProcess->Name + ")";
    AddProperty(DetailListView, "Process id", IntToStr(process.Pid));
    AddProperty(DetailListView, "Parent process", parent);
    AddProperty(DetailListView, "Full image name", process.FullName);
    AddProperty(DetailListView, "Owner", process.Owner);
    AddProperty(DetailListView, "Cmd line", process.CmdLine);
    AddProperty(DetailListView, "Description", process.Description);
    AddProperty(DetailListView, "Default hard error mode",
                FormatHardErrorMode(process.HardErrorMode));

    FillProcessDLLsTab(processIndex);
    ::FillHandlesTab(HandlesListView, chkShowUnnamed, FDriverAvailable, FDriverHandle, FProcesses,
                     processIndex);
    FillEnvironmentTab(processIndex);
}

void TfrmMainWindow::FillModulePage(const TIndexedTVItemWithParent& item)
{
    const TModuleInfo* module = FindModule(item.ParentIndex, item.Index);
    if (!module) return;
    AddProperty(DetailListView, "Full image name", module->FullName);
    AddProperty(DetailListView, "Load base", FormatAddress(module->BaseAddress));
    AddProperty(DetailListView, "Entry point", FormatAddress(module->EntryPoint));
    AddProperty(DetailListView, "Image size",
                FormatGroupedNumber(static_cast<DWORD>(module->ImageSize)));
    AddProperty(DetailListView, "Description", module->Description);
}

void TfrmMainWindow::FillKernelPage()
{
    AddRow(DetailListView, "This page is intentionally left blank :)", tiNone, nullptr);
}
