#include "platform/linux/ProcessObject.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/linux/ProcRoot.h"

namespace vlinux {

namespace {

int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Signal 0 through the pidfd: 0 while the process lives and we may signal it, else errno
// (EPERM: it lives, but is not ours to signal; ESRCH: it has been reaped).
int SignalCheck(int pidFd) {
    return syscall(SYS_pidfd_send_signal, pidFd, 0, nullptr, 0) == 0 ? 0 : errno;
}

DWORD GoneOr(int error) {
    return (error == ENOENT || error == ESRCH) ? ERROR_NO_SUCH_PROCESS : static_cast<DWORD>(error);
}

// A snapshot keeps one descriptor per process, more than the usual soft limit of open files
// on a busy machine: the limit is raised to the hard one before the first process is opened.
// (Raised only once the limit was reached, it never was: an open takes three descriptors for a
// moment, and the last of them failed while the kept ones stayed just below the limit.)
void RaiseOpenFileLimit() {
    static std::once_flag raised;
    std::call_once(raised, [] {
        rlimit limit;
        if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    });
}

// One read of the process's stat through its directory. A /proc file reads the process it was
// opened for or nothing (ESRCH once that process has been reaped), never a later owner of the
// pid.
bool ReadStat(int dirFd, std::string& text, ProcessIdentity& identity) {
    if (!ReadRecordFileAt(dirFd, "stat", text, 4096)) return false;
    if (!ParseProcessIdentity(text, identity)) {
        errno = EIO;
        return false;
    }
    return true;
}

}  // namespace

ProcessObject::~ProcessObject() = default;

int ProcessObject::PidFd() const {
    if (pidFd_.Valid()) return pidFd_.Get();
    if (root_ != "/proc") {
        errno = EOPNOTSUPP;
        return -1;
    }
    // One opened now, checked as when opening: the stat read through the directory afterwards
    // shows that the directory's process still runs, so the pid is still its own.
    UniqueFd fd(PidfdOpen(static_cast<pid_t>(pid_)));
    if (!fd.Valid()) return -1;
    std::string text;
    ProcessIdentity now;
    if (!ReadStat(dirFd_.Get(), text, now) || now.StartTime != identity_.StartTime) {
        errno = ESRCH;
        return -1;
    }
    pidFd_ = std::move(fd);
    return pidFd_.Get();
}

std::unique_ptr<ProcessObject> ProcessObject::Open(const std::string& procRoot, DWORD pid,
                                                   DWORD access) {
    if (pid == 0 || pid > static_cast<DWORD>(INT_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);  // the idle task cannot be opened
        return nullptr;
    }
    std::unique_ptr<ProcessObject> process(new ProcessObject());
    process->root_ = procRoot;
    process->pid_ = pid;
    process->access_ = access;

    // The directory is that of the process that has the pid when it is opened: "the process
    // with this pid" is what an open asks for.
    RaiseOpenFileLimit();
    const std::string dir = procRoot + "/" + std::to_string(pid);
    process->dirFd_.Reset(open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!process->dirFd_.Valid()) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }
    // Processes under a fixture root are no live processes to signal. On the live machine the
    // pidfd names whoever has the pid when it is opened; the stat read through the directory
    // afterwards shows that the directory's process still ran then, so it had the pid all
    // along: the pidfd is its own.
    const bool live = procRoot == "/proc";
    UniqueFd pidFd(live ? PidfdOpen(static_cast<pid_t>(pid)) : -1);
    if (live && !pidFd.Valid() && errno == ESRCH) {
        SetLastError(ERROR_NO_SUCH_PROCESS);
        return nullptr;
    }
    // The directory's owner first, then stat: a directory whose process has been reaped
    // reports root as its owner, and the stat read that succeeds afterwards shows that the
    // process still ran when its owner was read.
    struct stat directory;
    if (fstat(process->dirFd_.Get(), &directory) != 0) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }
    process->effectiveUid_ = static_cast<uint32_t>(directory.st_uid);
    if (!ReadStat(process->dirFd_.Get(), process->statText_, process->identity_)) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }
    struct stat st;
    if (pidFd.Valid() && fstat(pidFd.Get(), &st) == 0)
        process->serial_ = static_cast<uint64_t>(st.st_ino);

    // The rights asked for, checked as the kernel checks them.
    int refused = 0;
    if (access & PROCESS_VM_READ) {
        // Reading memory or maps needs ptrace-read access, and stat shows its address-space
        // fields only to a reader that has it. Where the line does not carry those fields, a
        // trial open of maps asks the kernel (opening it makes the same check).
        const MemoryAccess memory = process->identity_.Memory;
        if (memory == MemoryAccess::Denied) {
            refused = EACCES;
        } else if (memory == MemoryAccess::Unknown) {
            const UniqueFd maps(openat(process->dirFd_.Get(), "maps", O_RDONLY | O_CLOEXEC));
            if (!maps.Valid()) refused = errno;
        }
    }
    if (!refused && (access & PROCESS_TERMINATE) && live) {
        // Whether we may signal it: through the pidfd, or where there is none by pid, which
        // is still the process's own since it has just been read. The kill itself goes
        // through a pidfd.
        const int signalled = pidFd.Valid() ? SignalCheck(pidFd.Get())
                                            : (kill(static_cast<pid_t>(pid), 0) == 0 ? 0 : errno);
        if (signalled != 0) refused = signalled;
        // A handle that may terminate keeps its pidfd for the kill.
        if (!refused) process->pidFd_ = std::move(pidFd);
    }
    if (refused) {
        SetLastError(refused == EPERM || refused == EACCES ? ERROR_ACCESS_DENIED : GoneOr(refused));
        return nullptr;
    }
    return process;
}

ssize_t ProcessObject::ReadMemory(uint64_t address, void* buffer, size_t size) {
    if (!memFd_.Valid()) {
        memFd_.Reset(openat(dirFd_.Get(), "mem", O_RDONLY | O_CLOEXEC));
        if (!memFd_.Valid()) return -1;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(memFd_.Get(), static_cast<char*>(buffer) + done, size - done,
                                  static_cast<off_t>(address + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            if (done == 0) return -1;
            break;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

void ProcessObject::ReleaseMemory() { memFd_.Reset(); }

bool ProcessObject::ExePath(std::string& path) {
    if (!exePath_ && identity_.Memory == MemoryAccess::NoAddressSpace) {
        // A kernel thread or a zombie runs no image of its own.
        SetLastError(ERROR_PARTIAL_COPY);
        return false;
    }
    if (!exePath_) {
        // A path of PATH_MAX bytes and the mark the kernel may append (" (deleted)").
        char exe[PATH_MAX + 128];
        const ssize_t length = readlinkat(dirFd_.Get(), "exe", exe, sizeof exe);
        if (length <= 0) {
            SetLastError(errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED
                                                           : ERROR_PARTIAL_COPY);
            return false;
        }
        exePath_ = std::string(exe, static_cast<size_t>(length));
    }
    path = *exePath_;
    return true;
}

std::shared_ptr<const ProcessImages> ProcessObject::Images() {
    if (images_) return images_;
    // A kernel thread or a zombie has no address space: its maps are empty, unread.
    if (identity_.Memory == MemoryAccess::NoAddressSpace) {
        images_ = std::make_shared<const ProcessImages>(std::vector<ModuleImage>());
        return images_;
    }
    std::string maps;
    if (!ReadFileAt(dirFd_.Get(), "maps", maps, SIZE_MAX)) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }
    std::string exePath;
    if (!ExePath(exePath)) exePath.clear();
    auto images = std::make_shared<const ProcessImages>(ModuleImagesOfMaps(maps, exePath));
    // The maps are the opened program's only while the process still runs it. An exec since
    // the open (same pid, same start time) maps another program, and sets afresh what stat
    // shows of the image (code, stack, arguments, environment): read after the maps, it must
    // still be what the open saw. (The code start alone would not do: a program loaded at a
    // fixed address, not position-independent or without randomisation, can share it.)
    std::string statNow;
    ProcessIdentity now;
    if (!ReadStat(dirFd_.Get(), statNow, now) || now.StartTime != identity_.StartTime ||
        !now.SameImage(identity_)) {
        SetLastError(ERROR_NO_SUCH_PROCESS);
        return nullptr;
    }
    images_ = std::move(images);
    return images_;
}

ProcessObject* ResolveProcess(HANDLE handle, std::unique_ptr<ProcessObject>& ownSelf) {
    if (handle == CurrentProcessPseudoHandle()) {
        ownSelf = ProcessObject::Open("/proc", static_cast<DWORD>(getpid()), PROCESS_ALL_ACCESS);
        return ownSelf.get();
    }
    ProcessObject* process = HandleAs<ProcessObject>(handle);
    if (!process) SetLastError(ERROR_INVALID_HANDLE);
    return process;
}

}  // namespace vlinux
