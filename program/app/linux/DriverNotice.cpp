// Linux: the kernel views need the helper, which runs as root. A viewer started by root starts
// it itself and says why when that fails; any other user is told so, and may authenticate to
// have pkexec start the helper for them.
#include "platform/linux/Capabilities.h"
#include "platform/linux/Device.h"
#include "platform/linux/ServiceManagerProcess.h"
#include "platform/linux/UserHelperStart.h"
#include "program/app/DriverNotice.h"
#include "program/kernel/DriverControl.h"
#include "program/sysinfo/ThrowLastError.h"

TDriverNotice MissingDriverNotice(DWORD installError)
{
    TDriverNotice notice;
    if (!vlinux::RunsAsRoot()) {
        notice.CanAuthenticate = vlinux::CanAuthenticateToStartHelper();
        notice.Status = notice.CanAuthenticate
                            ? "Kernel views need root: choose Computer > Authenticate to start "
                              "the helper, or start Vantorel with sudo"
                            : "Kernel views need root: start Vantorel with sudo";
        return notice;
    }
    const std::string& failure = vlinux::LastHelperStartFailure();
    notice.Status = "Kernel views are missing: the helper did not start (" +
                    (failure.empty() ? ShortSystemErrorText(installError) : AnsiString(failure)) +
                    ")";
    return notice;
}

TDriverNotice LostDriverNotice(HANDLE device)
{
    TDriverNotice notice;
    if (!vlinux::DeviceLost(device)) return notice;
    notice.Status = "Kernel views are missing: the helper has ended (start Vantorel again)";
    // Asking after the service reaps a helper of ours that ended, so none is left a zombie.
    if (SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT)) {
        if (SC_HANDLE service = OpenServiceA(manager, kDriverServiceName, SERVICE_QUERY_STATUS)) {
            SERVICE_STATUS status{};
            QueryServiceStatus(service, &status);
            CloseServiceHandle(service);
        }
        CloseServiceHandle(manager);
    }
    return notice;
}

AnsiString StartHelperForUser(const AnsiString& imagePath, HANDLE& handle)
{
    const vlinux::UserHelperStart start = vlinux::StartHelperForUser(imagePath);
    switch (start.Outcome) {
        case vlinux::UserHelperOutcome::Started:
            break;
        case vlinux::UserHelperOutcome::Dismissed:
            return "Authentication was dismissed: kernel views stay missing";
        case vlinux::UserHelperOutcome::Refused:
            return "Authentication was refused: kernel views stay missing";
        case vlinux::UserHelperOutcome::NoAgent:
            return "No authentication agent runs: kernel views stay missing (start Vantorel "
                   "with sudo)";
        case vlinux::UserHelperOutcome::NoPolkit:
            return "Authentication needs polkit, which does not run here (no system bus or no "
                   "polkit daemon): kernel views stay missing (start Vantorel with sudo)";
        case vlinux::UserHelperOutcome::NoPkexec:
            return "pkexec is not installed: kernel views need root (start Vantorel with sudo)";
        case vlinux::UserHelperOutcome::Failed:
            return "The helper did not start (" + AnsiString(start.Reason) +
                   "): kernel views stay missing";
    }
    const HANDLE opened = OpenDriverDevice(kDriverServiceName);
    if (opened == INVALID_HANDLE_VALUE)
        return "The helper started but its device did not open (" +
               ShortSystemErrorText(GetLastError()) + "): kernel views stay missing";
    handle = opened;
    return AnsiString();
}
