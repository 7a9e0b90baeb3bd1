// The main window's members and lifetime: what it makes when it is constructed and releases
// when it is destroyed, its caption and its ensure operations.
#include "program/app/MainWindow.h"

#include "program/components/WaitCursor.h"
#include "program/kernel/DriverControl.h"
#include "program/sysinfo/Snapshots.h"

namespace {

// How often the window looks whether the helper behind its device is still there.
constexpr unsigned kHelperWatchMs = 2000;

}  // namespace

const TMainWindowServices& SystemMainWindowServices()
{
    // The error of the last install, for the notice that says why the helper is missing.
    static DWORD installError = 0;
    static const TMainWindowServices services = {
        [] { return std::make_unique<TLocalPSAPI>(); },
        [](const AnsiString& imagePath, HANDLE& handle) {
            installError = 0;  // the window runs without the driver whatever went wrong
            InstallAndOpenDriver(kDriverServiceName, imagePath, handle, installError);
        },
        [] { RemoveDriverService(kDriverServiceName); },
        [] { return ::MissingDriverNotice(installError); },
        [](const AnsiString& imagePath, HANDLE& handle) {
            return ::StartHelperForUser(imagePath, handle);
        },
        [](HANDLE device) { return ::LostDriverNotice(device); },
    };
    return services;
}

AnsiString TfrmMainWindow::DriverFilePath()
{
    return OwnDriverPath();
}

TfrmMainWindow::TfrmMainWindow(TComponent* AOwner, const TMainWindowServices& services)
    : TfrmBaseWindow(AOwner), FServices(services)
{
    FPreviousBusyHook = InstallBusyHook({&TWaitCursor::Enter, &TWaitCursor::Leave});
    CreateControls();
    ConnectEvents();

    FDriverHandle = INVALID_HANDLE_VALUE;
    if (FServices.InstallAndOpenDriver)
        FServices.InstallAndOpenDriver(DriverFilePath(), FDriverHandle);
    FDriverAvailable = FDriverHandle != INVALID_HANDLE_VALUE;
    if (!FDriverAvailable && FServices.MissingDriverNotice)
        ShowDriverNotice(FServices.MissingDriverNotice());
    FPopupPoint = TPoint(0, 0);
    FBaseCaption = Caption();
    FProvider =
        FServices.CreateProvider ? FServices.CreateProvider() : std::make_unique<TLocalPSAPI>();
    SetCaptionSuffix("(local)");
    if (LOBYTE(LOWORD(GetVersion())) > 4) HandlesListView->SetSmallImages(HandlesImageListW2K);
    FHelperWatch = new TTimer(this);
    FHelperWatch->SetInterval(kHelperWatchMs);
    FHelperWatch->SetOnTimer([this](TObject* sender) { WatchTheHelper(sender); });
}

void TfrmMainWindow::WatchTheHelper(TObject*)
{
    if (!FDriverAvailable || !FServices.LostDriverNotice) return;
    const TDriverNotice notice = FServices.LostDriverNotice(FDriverHandle);
    if (notice.Status.empty()) return;
    ShowDriverNotice(notice);
    FHelperWatch->SetEnabled(false);  // said once
}

TfrmMainWindow::~TfrmMainWindow()
{
    // The controls outlive this part of the window: no handler of it may run any more.
    OnShow = nullptr;
    FHelperWatch->SetOnTimer(nullptr);
    TreeView->OnGetSubFolders = nullptr;
    TreeView->OnFolderChanged = nullptr;
    TreeView->OnGetImageIndex = nullptr;
    TreeView->OnGetSelectedIndex = nullptr;
    TreeView->OnChange = nullptr;
    TreeView->OnMouseUp = nullptr;
    __dummyPopup->OnPopup = nullptr;
    PHierarchyTV->OnCompare = nullptr;
    PHierarchyTV->OnGetImageIndex = nullptr;

    FProvider.reset();
    if (FDriverHandle != INVALID_HANDLE_VALUE) CloseHandle(FDriverHandle);
    if (FServices.RemoveDriverService) FServices.RemoveDriverService();
    FServiceEntries.clear();
    FIDTEntries.clear();
    FUsedDLLs.clear();
    FDrivers.clear();
    FProcesses.clear();
    InstallBusyHook(FPreviousBusyHook);
    // The base destructors destroy the controls; the tree's and lists' deletion handlers
    // release the typed items of their nodes and rows.
}

void TfrmMainWindow::ShowDriverNotice(const TDriverNotice& notice)
{
    StatusBar1->SetSimplePanel(!notice.Status.empty());
    StatusBar1->SetSimpleText(notice.Status);
    mnuComputerStartHelper->SetVisible(notice.CanAuthenticate && FServices.StartHelperForUser);
}

void TfrmMainWindow::SetCaptionSuffix(const AnsiString& suffix)
{
    SetCaption(FBaseCaption + " - " + suffix);
}

void TfrmMainWindow::EnsureProcesses()
{
    ::EnsureProcesses(*FProvider, FProcesses);
}

void TfrmMainWindow::EnsureModules(int processIndex)
{
    ::EnsureModules(*FProvider, FProcesses.at(static_cast<size_t>(processIndex)));
}

void TfrmMainWindow::EnsureDrivers()
{
    ::EnsureDrivers(*FProvider, FDrivers);
}

void TfrmMainWindow::EnsureUsedDLLs()
{
    ::EnsureUsedDLLs(*FProvider, FProcesses, FUsedDLLs);
}

const TModuleInfo* TfrmMainWindow::FindModule(int p, int m) const
{
    if (p < 0 || static_cast<size_t>(p) >= FProcesses.size()) return nullptr;
    const std::vector<TModuleInfo>& modules = FProcesses[static_cast<size_t>(p)].Modules;
    if (m < 0 || static_cast<size_t>(m) >= modules.size()) return nullptr;
    return &modules[static_cast<size_t>(m)];
}
