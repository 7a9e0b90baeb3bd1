#include "platform/linux/ProcessShownName.h"

#include <cerrno>
#include <climits>

#include "platform/linux/ProcRoot.h"
#include "platform/linux/ProcessObject.h"

namespace vlinux {

bool IsKernelThread(const ProcStat& stat) {
    return (stat.Flags & kKernelThreadFlag) != 0 || stat.ParentPid == kKernelThreadDaemon;
}

ShownName ShownProcessName(const ProcStat& stat, std::string_view cmdline) {
    if (IsKernelThread(stat)) {
        const std::string bracketed = "[" + stat.Command + "]";
        return {bracketed, bracketed};
    }
    const std::string_view first = cmdline.substr(0, cmdline.find('\0'));
    if (!first.empty() && first.front() == '/')
        return {stat.Command, std::string(first) + kNamedByCommandLine};
    return {stat.Command, stat.Command};
}

bool ReadShownProcessName(HANDLE process, ShownName& name) {
    std::unique_ptr<ProcessObject> own;
    ProcessObject* target = ResolveProcess(process, own);
    if (!target) return false;
    // The stat as the open read it, a moment ago.
    ProcStat stat;
    if (!ParseProcStat(target->StatText(), stat)) {
        SetLastError(ERROR_PARTIAL_COPY);
        return false;
    }
    // A command line that cannot be read only costs the full name its path.
    std::string cmdline;
    if (!IsKernelThread(stat) && !ReadFileAt(target->DirFd(), "cmdline", cmdline, PATH_MAX + 1))
        cmdline.clear();
    name = ShownProcessName(stat, cmdline);
    return true;
}

}  // namespace vlinux
