// The object behind a process handle: the process pinned by fds of its /proc directory, of
// the stat file in it and of a pidfd, so that every read and the kill reach the
// process that was opened, never one that got its pid later.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/linux/Handles.h"
#include "platform/linux/ProcessAccess.h"
#include "platform/linux/ProcessIdentity.h"
#include "platform/linux/ProcessImages.h"

namespace vlinux {

// The fds that pin one process (its /proc directory, the stat file in it, its pidfd). One pin
// serves every handle opened on the process in a row; the last owner closes the fds.
struct ProcessPin;

class ProcessObject : public HandleObject {
public:
    ~ProcessObject() override;

    // Opens pid under the proc root with the rights asked for. Null with the last error set
    // (ERROR_NO_SUCH_PROCESS, ERROR_ACCESS_DENIED ...) when it cannot.
    static std::unique_ptr<ProcessObject> Open(const std::string& procRoot, DWORD pid,
                                               DWORD access);

    DWORD Pid() const { return pid_; }
    DWORD Access() const { return access_; }
    int DirFd() const;
    // A pidfd of the process (the kill and the creation serial need one); -1 with errno when
    // the process has gone, or under a fixture root.
    int PidFd() const;
    uint64_t StartTime() const { return identity_.StartTime; }
    // What the process's stat showed when it was opened, parsed and as read.
    const ProcessIdentity& Identity() const { return identity_; }
    const std::string& StatText() const;

    // Reads the process's memory at an address (/proc/PID/mem); the count read, -1 with errno.
    ssize_t ReadMemory(uint64_t address, void* buffer, size_t size);

    // The process's images (main executable first), parsed once per handle and shared through
    // the image cache. Null with the last error when the maps cannot be read.
    std::shared_ptr<const ProcessImages> Images();
    // The parsed status file, read once per handle: the owner and the parent helpers of one
    // properties call both need it.
    const std::optional<ProcessStatus>& KeptStatus() const { return status_; }
    void KeepStatus(const ProcessStatus& status) { status_ = status; }

private:
    ProcessObject() = default;

    std::string root_;
    DWORD pid_ = 0;
    DWORD access_ = 0;
    std::shared_ptr<const ProcessPin> pin_;
    ProcessIdentity identity_;
    std::string statText_;
    mutable int pidFd_ = -1;
    // Per handle, never shared: the mem file reads the address space that was there when it
    // was opened, which an exec replaces.
    int memFd_ = -1;
    std::shared_ptr<const ProcessImages> images_;
    std::optional<ProcessStatus> status_;
};

// The process a handle names: a registered process object, or our own process for the
// pseudo-handle (opened into ownSelf for the call). Null with ERROR_INVALID_HANDLE otherwise.
ProcessObject* ResolveProcess(HANDLE handle, std::unique_ptr<ProcessObject>& ownSelf);

// Drops every cached image list and every pinned process (tests that rewrite a fixture tree
// call it, and the benchmark before each build).
void ClearModuleImageCache();

}  // namespace vlinux
