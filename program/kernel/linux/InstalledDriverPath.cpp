// Linux: the package puts the programs in PREFIX/bin and the helper in PREFIX/libexec/vantorel;
// a build keeps it beside the program.
#include "platform/linux/Capabilities.h"
#include "program/kernel/DriverControl.h"

namespace {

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
