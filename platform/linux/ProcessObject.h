// The object behind a process handle: the process pinned by an fd of its /proc directory, so
// that every read and the kill reach the process that was opened, never one that got its pid
// later. A snapshot keeps one such handle per process for as long as its record lives.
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
#include "platform/linux/UniqueFd.h"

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
    int DirFd() const { return dirFd_.Get(); }
    // A pidfd of the process (the kill needs one); -1 with errno when the process has gone,
    // or under a fixture root.
    int PidFd() const;
    // The kernel's number of the process (its pidfd's inode, read when it was opened): it
    // never gives one twice while it runs, so it tells apart processes of one start tick. 0
    // where there is no pidfd.
    uint64_t CreationSerial() const { return serial_; }
    uint64_t StartTime() const { return identity_.StartTime; }
    // What the process's stat showed when it was opened, parsed and as read.
    const ProcessIdentity& Identity() const { return identity_; }
    // The effective user of the process when it was opened: the owner of its /proc directory.
    // The kernel gives that directory its task's effective ids whatever else it hides, so that
    // the owner need not be parsed from status, which is slow for the kernel to write.
    uint32_t EffectiveUid() const { return effectiveUid_; }
    const std::string& StatText() const { return statText_; }

    // Reads the process's memory at an address (/proc/PID/mem); the count read, -1 with errno.
    ssize_t ReadMemory(uint64_t address, void* buffer, size_t size);
    // Closes the memory file until the next read: a snapshot keeps its handles, and the entry
    // points are read once per handle.
    void ReleaseMemory();

    // The file the exe link names (" (deleted)" kept), read once per handle; false with the
    // last error when there is none (a kernel thread, a zombie) or it cannot be read.
    bool ExePath(std::string& path);
    // The process's images (main executable first), read once per handle from its maps, and
    // only while it still runs the program it ran when it was opened. Null with the last error
    // when the maps cannot be read.
    std::shared_ptr<const ProcessImages> Images();

private:
    ProcessObject() = default;

    std::string root_;
    DWORD pid_ = 0;
    DWORD access_ = 0;
    UniqueFd dirFd_;
    // Kept only by a handle that may terminate; another opens one when asked.
    mutable UniqueFd pidFd_;
    uint64_t serial_ = 0;
    ProcessIdentity identity_;
    uint32_t effectiveUid_ = 0;
    std::string statText_;
    // Per handle, never shared: the mem file reads the address space that was there when it
    // was opened, which an exec replaces.
    UniqueFd memFd_;
    std::optional<std::string> exePath_;
    std::shared_ptr<const ProcessImages> images_;
};

// The process a handle names: a registered process object, or our own process for the
// pseudo-handle (opened into ownSelf for the call). Null with ERROR_INVALID_HANDLE otherwise.
ProcessObject* ResolveProcess(HANDLE handle, std::unique_ptr<ProcessObject>& ownSelf);

}  // namespace vlinux
