// The object behind a process handle: the process pinned by a pidfd and by an fd of its /proc
// directory, so that every read and the kill reach the process that was opened, never one that
// got its pid later.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux/Handles.h"
#include "platform/linux/ProcMaps.h"

namespace vlinux {

class ProcessObject : public HandleObject {
public:
    ~ProcessObject() override;

    // Opens pid under the proc root with the rights asked for. Null with the last error set
    // (ERROR_NO_SUCH_PROCESS, ERROR_ACCESS_DENIED ...) when it cannot.
    static std::unique_ptr<ProcessObject> Open(const std::string& procRoot, DWORD pid,
                                               DWORD access);

    DWORD Pid() const { return pid_; }
    DWORD Access() const { return access_; }
    int DirFd() const { return dirFd_; }
    int PidFd() const { return pidFd_; }
    uint64_t StartTime() const { return startTime_; }

    // Reads the process's memory at an address (/proc/PID/mem); the count read, -1 with errno.
    ssize_t ReadMemory(uint64_t address, void* buffer, size_t size);

    // The process's images (main executable first), parsed once per handle and shared through a
    // short-lived cache keyed by root, pid and start time. Null with the last error when the
    // maps cannot be read.
    std::shared_ptr<const std::vector<ModuleImage>> Images();

private:
    ProcessObject() = default;

    std::string root_;
    DWORD pid_ = 0;
    DWORD access_ = 0;
    int pidFd_ = -1;
    int dirFd_ = -1;
    int memFd_ = -1;
    uint64_t startTime_ = 0;
    std::shared_ptr<const std::vector<ModuleImage>> images_;
};

// The process a handle names: a registered process object, or our own process for the
// pseudo-handle (opened into ownSelf for the call). Null with ERROR_INVALID_HANDLE otherwise.
ProcessObject* ResolveProcess(HANDLE handle, std::unique_ptr<ProcessObject>& ownSelf);

// Drops every cached image list (tests that rewrite a fixture tree call it).
void ClearModuleImageCache();

}  // namespace vlinux
