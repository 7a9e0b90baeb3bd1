// The Linux forms of the process-property helpers, over the process's /proc directory.
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/ProcessHelpers.h"
#include "platform/linux/ProcArgs.h"
#include "platform/linux/ProcMaps.h"
#include "platform/linux/ProcessAccess.h"
#include "platform/linux/ProcessObject.h"
#include "platform/linux/ProcessShownName.h"

namespace {
// GetProcessBasicInfo's stand-in for a PEB address: the environment is read from the process's
// own environ file, so any non-zero value will do.
constexpr DWORD_PTR kEnvironmentToken = 1;
}  // namespace

bool GetProcessOwner(HANDLE process, char* buffer, DWORD size) {
    if (!buffer || size == 0) return false;
    vlinux::ProcessStatus status;
    if (!vlinux::ReadProcessStatus(process, status)) return false;
    std::string user;
    if (!vlinux::UserNameOf(status.EffectiveUid, user)) user = std::to_string(status.EffectiveUid);
    const std::string owner = vlinux::HostName() + "\\" + user;
    if (owner.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return false;
    }
    std::memcpy(buffer, owner.c_str(), owner.size() + 1);
    return true;
}

bool GetProcessBasicInfo(HANDLE process, DWORD& parentPid, DWORD_PTR& environmentAddress) {
    parentPid = 0;
    environmentAddress = 0;
    vlinux::ProcessStatus status;
    if (!vlinux::ReadProcessStatus(process, status)) return false;
    parentPid = status.ParentPid;
    environmentAddress = kEnvironmentToken;
    return true;
}

bool ReadProcessEnvironment(HANDLE process, DWORD_PTR environmentAddress, DWORD maxBytes,
                            std::vector<AnsiString>& strings) {
    if (environmentAddress == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    std::string bytes;
    if (!vlinux::ReadProcessFile(process, "environ", bytes, maxBytes)) return false;
    std::vector<std::string> split = vlinux::SplitEnvironment(bytes);
    strings.insert(strings.end(), std::make_move_iterator(split.begin()),
                   std::make_move_iterator(split.end()));
    return true;
}

std::vector<AnsiString> EnvironmentLines(const std::vector<AnsiString>& strings) { return strings; }

AnsiString EnvironmentNameKey(const AnsiString& name) { return name; }

bool GetProcessHardErrorMode(HANDLE process, DWORD& mode) {
    // Linux processes have no hard error mode.
    (void)process;
    (void)mode;
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

bool GetProcessCreationTime(HANDLE process, LONGLONG& creationTime) {
    return vlinux::ReadProcessStartTime(process, creationTime);
}

bool GetProcessCommandLine(HANDLE process, char* buffer, DWORD size) {
    if (!buffer || size == 0) return false;
    buffer[size - 1] = '\0';
    // Joining the arguments turns each separating NUL into one blank. One byte more than fits
    // is read, so that a separator at the cut stays a blank instead of passing for the end.
    std::string bytes;
    if (!vlinux::ReadProcessFile(process, "cmdline", bytes, size)) return false;
    std::string line = vlinux::JoinCommandLine(bytes);
    if (line.size() > size - 1) line.resize(size - 1);
    if (line.empty()) {
        // Kernel threads and zombies have no command line.
        SetLastError(ERROR_PARTIAL_COPY);
        return false;
    }
    std::memcpy(buffer, line.c_str(), line.size() + 1);
    return true;
}

bool GetProcessImageName(HANDLE process, AnsiString& name, AnsiString& fullName) {
    std::unique_ptr<vlinux::ProcessObject> own;
    vlinux::ProcessObject* target = vlinux::ResolveProcess(process, own);
    if (!target) return false;
    if (!(target->Access() & PROCESS_VM_READ)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    std::string path;
    if (!target->ExePath(path)) return false;
    name = vlinux::BaseNameOf(path);
    fullName = path;
    return true;
}

bool GetProcessShownName(HANDLE process, AnsiString& name, AnsiString& fullName) {
    vlinux::ShownName shown;
    if (!vlinux::ReadShownProcessName(process, shown)) return false;
    name = shown.Name;
    fullName = shown.FullName;
    return true;
}
