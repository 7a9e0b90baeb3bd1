#include "tools/snapshot/SnapshotHelper.h"

#include "program/kernel/DriverControl.h"
#include "program/sysinfo/ThrowLastError.h"

namespace {

// Whether this user may register and start the helper: the service manager opens for it.
bool MayStartHelper()
{
    const SC_HANDLE manager =
        OpenSCManagerA(nullptr, SERVICES_ACTIVE_DATABASEA, SC_MANAGER_ALL_ACCESS);
    if (manager == nullptr) return false;
    CloseServiceHandle(manager);
    return true;
}

}  // namespace

TSnapshotHelper::TSnapshotHelper(const AnsiString& imagePath)
{
    FDevice = OpenDriverDevice(kDriverServiceName);
    if (FDevice != INVALID_HANDLE_VALUE) return;
    const DWORD error = GetLastError();
    if (error == ERROR_SHARING_VIOLATION) {
        FProblem =
            "the helper serves another program (a running Vantorel holds it): close that "
            "and ask again";
        return;
    }
    if (error == ERROR_ACCESS_DENIED) {
        FProblem = "the helper refused this user: the kernel views need root";
        return;
    }
    // No helper runs. Root starts one for this run, as the viewer does; a service left over from
    // an earlier run goes first, which cannot be a running viewer's: that helper answered above.
    if (!MayStartHelper()) {
        FProblem = "no helper runs, and starting one needs root (run vantorel-snapshot with sudo)";
        return;
    }
    DWORD installError = 0;
    InstallAndOpenDriver(kDriverServiceName, imagePath, FDevice, installError);
    FStartedHere = true;
    if (FDevice == INVALID_HANDLE_VALUE)
        FProblem = "the helper " + imagePath + " did not start (" +
                   ShortSystemErrorText(installError) + ")";
}

TSnapshotHelper::~TSnapshotHelper()
{
    if (FDevice != INVALID_HANDLE_VALUE) CloseHandle(FDevice);
    if (FStartedHere) RemoveDriverService(kDriverServiceName);
}
