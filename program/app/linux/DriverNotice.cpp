// Linux: the kernel views need the helper, which runs as root. A viewer started by root starts
// it itself and says why when that fails; any other user is told so, and may authenticate to
// have pkexec start the helper for them.
#include "platform/linux/Capabilities.h"
#include "platform/linux/ServiceManagerProcess.h"
#include "platform/linux/UserHelperStart.h"
#include "program/app/DriverNotice.h"
#include "program/kernel/DriverControl.h"

namespace {

AnsiString ErrorText(DWORD error)
{
    char text[256] = {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, error, 0, text, sizeof text, nullptr);
    AnsiString result(text, length);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == '.' || result.back() == ' '))
        result.pop_back();
    return result.empty() ? "error " + IntToStr(static_cast<int>(error)) : result;
}

// The package puts the programs in PREFIX/bin and the helper in PREFIX/libexec/vantorel.
const char kInstalledHelperFolder[] = "../libexec/vantorel/";

}  // namespace

AnsiString InstalledDriverPath(const AnsiString& programFile)
{
    const AnsiString beside = DriverImagePath(programFile);
    if (vlinux::PathExists(beside)) return beside;
    const size_t separator = programFile.find_last_of('/');
    if (separator == AnsiString::npos) return beside;
    const AnsiString installed =
        programFile.substr(0, separator + 1) + kInstalledHelperFolder + kDriverFileName;
    return vlinux::PathExists(installed) ? installed : beside;
}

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
                    (failure.empty() ? ErrorText(installError) : AnsiString(failure)) + ")";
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
        case vlinux::UserHelperOutcome::NoPkexec:
            return "pkexec is not installed: kernel views need root (start Vantorel with sudo)";
        case vlinux::UserHelperOutcome::Failed:
            return "The helper did not start (" + AnsiString(start.Reason) +
                   "): kernel views stay missing";
    }
    const HANDLE opened = OpenDriverDevice(kDriverServiceName);
    if (opened == INVALID_HANDLE_VALUE)
        return "The helper started but its device did not open (" + ErrorText(GetLastError()) +
               "): kernel views stay missing";
    handle = opened;
    return AnsiString();
}
