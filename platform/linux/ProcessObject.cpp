#include "platform/linux/ProcessObject.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <mutex>
#include <string_view>

#include "platform/linux/ProcRoot.h"

namespace vlinux {

struct ProcessPin {
    DWORD Pid = 0;
    uint64_t StartTime = 0;
    int DirFd = -1;
    int StatFd = -1;

    ProcessPin() = default;
    ProcessPin(const ProcessPin&) = delete;
    ProcessPin& operator=(const ProcessPin&) = delete;
    ~ProcessPin() {
        for (int fd : {StatFd, DirFd})
            if (fd >= 0) close(fd);
    }
};

namespace {

int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

DWORD GoneOr(int error) {
    return (error == ENOENT || error == ESRCH) ? ERROR_NO_SUCH_PROCESS : static_cast<DWORD>(error);
}

// One read of the stat file that a pin holds. A /proc file reads the process it was opened
// for or nothing (ESRCH once that process has been reaped), never a later owner of the pid.
bool ReadIdentity(int statFd, ProcessIdentity& identity) {
    char buffer[4096];
    ssize_t got;
    do {
        got = pread(statFd, buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    if (!ParseProcessIdentity(std::string_view(buffer, static_cast<size_t>(got)), identity)) {
        errno = EIO;
        return false;
    }
    return true;
}

// The last few processes pinned afresh stay pinned, so that the next opens of the same process
// cost one read of its stat instead of opening its directory and stat file each: a list build
// opens one process once per name and per module, in a row. A pin is only reused while its
// stat still reads; once its process has gone, the pid is opened afresh, whoever has it now.
class RecentPins {
public:
    std::shared_ptr<const ProcessPin> Find(DWORD pid) {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& pin : pins_)
            if (pin && pin->Pid == pid) return pin;
        return nullptr;
    }

    void Remember(std::shared_ptr<const ProcessPin> pin) {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto& held : pins_) {
            if (held && held->Pid == pin->Pid) {
                held = std::move(pin);
                return;
            }
        }
        pins_[next_] = std::move(pin);
        next_ = (next_ + 1) % kPins;
    }

    void Forget(const ProcessPin* pin) {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto& held : pins_)
            if (held.get() == pin) held.reset();
    }

    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        for (auto& held : pins_) held.reset();
    }

private:
    static constexpr size_t kPins = 4;
    std::mutex lock_;
    std::shared_ptr<const ProcessPin> pins_[kPins];
    size_t next_ = 0;
};

RecentPins& Pins() {
    static RecentPins pins;
    return pins;
}

// Pins pid under the proc root and reads its stat; null with the last error when it cannot.
// The directory is that of the process that has the pid when it is opened: "the process with
// this pid" is what an open asks for.
std::shared_ptr<const ProcessPin> PinAfresh(const std::string& procRoot, DWORD pid,
                                            ProcessIdentity& identity) {
    auto pin = std::make_shared<ProcessPin>();
    pin->Pid = pid;
    const std::string dir = procRoot + "/" + std::to_string(pid);
    pin->DirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pin->DirFd < 0) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }
    pin->StatFd = openat(pin->DirFd, "stat", O_RDONLY | O_CLOEXEC);
    if (pin->StatFd < 0 || !ReadIdentity(pin->StatFd, identity)) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }
    pin->StartTime = identity.StartTime;
    return pin;
}

}  // namespace

ProcessObject::~ProcessObject() {
    if (memFd_ >= 0) close(memFd_);
    if (pidFd_ >= 0) close(pidFd_);
}

int ProcessObject::DirFd() const { return pin_->DirFd; }

int ProcessObject::PidFd() const {
    if (pidFd_ >= 0) return pidFd_;
    if (root_ != "/proc") {
        errno = EOPNOTSUPP;
        return -1;
    }
    const int fd = PidfdOpen(static_cast<pid_t>(pid_));
    if (fd < 0) return -1;
    // The pidfd names whoever had the pid when it was opened. The pinned process still runs
    // after that, so it had the pid all along: the pidfd is its own.
    ProcessIdentity now;
    if (!ReadIdentity(pin_->StatFd, now) || now.StartTime != identity_.StartTime) {
        close(fd);
        errno = ESRCH;
        return -1;
    }
    pidFd_ = fd;
    return pidFd_;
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

    // Processes under a fixture root are no live processes to pin: each open reads afresh.
    const bool live = procRoot == "/proc";
    std::shared_ptr<const ProcessPin> pin = live ? Pins().Find(pid) : nullptr;
    if (pin && (!ReadIdentity(pin->StatFd, process->identity_) ||
                process->identity_.StartTime != pin->StartTime)) {
        Pins().Forget(pin.get());
        pin = nullptr;
    }
    if (!pin) {
        pin = PinAfresh(procRoot, pid, process->identity_);
        if (!pin) return nullptr;
        if (live) Pins().Remember(pin);
    }
    process->pin_ = pin;

    // The rights asked for, checked as the kernel checks them.
    if (access & PROCESS_VM_READ) {
        // Reading memory or maps needs ptrace-read access, and stat shows its address-space
        // fields only to a reader that has it. Where the line does not carry those fields, a
        // trial open of maps asks the kernel (opening it makes the same check).
        const MemoryAccess memory = process->identity_.Memory;
        if (memory == MemoryAccess::Denied) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        if (memory == MemoryAccess::Unknown) {
            const int fd = openat(pin->DirFd, "maps", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                SetLastError(errno == EPERM || errno == EACCES ? ERROR_ACCESS_DENIED
                                                               : GoneOr(errno));
                return nullptr;
            }
            close(fd);
        }
    }
    if (access & PROCESS_TERMINATE) {
        // Whether we may signal it. The process has just been read, so the pid is still its
        // own; the kill itself goes through a pidfd.
        const int result = live ? kill(static_cast<pid_t>(pid), 0) : 0;
        if (result < 0) {
            SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : GoneOr(errno));
            return nullptr;
        }
    }
    return process;
}

ssize_t ProcessObject::ReadMemory(uint64_t address, void* buffer, size_t size) {
    if (memFd_ < 0) {
        memFd_ = openat(pin_->DirFd, "mem", O_RDONLY | O_CLOEXEC);
        if (memFd_ < 0) return -1;
    }
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(memFd_, static_cast<char*>(buffer) + done, size - done,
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

std::shared_ptr<const ProcessImages> ProcessObject::Images() {
    if (images_) return images_;
    ImageCache& cache = SharedImageCache();
    images_ = cache.Find(root_, pid_, identity_);
    if (images_) return images_;

    std::string maps;
    if (!ReadFileAt(pin_->DirFd, "maps", maps, SIZE_MAX)) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }
    // A path of PATH_MAX bytes and the mark the kernel may append (" (deleted)").
    char exe[PATH_MAX + 128];
    const ssize_t length = readlinkat(pin_->DirFd, "exe", exe, sizeof exe);
    const std::string exePath = length > 0 ? std::string(exe, static_cast<size_t>(length)) : "";
    auto images =
        std::make_shared<const ProcessImages>(BuildModuleImages(ParseMaps(maps), exePath));
    cache.Store(root_, pid_, identity_, images);
    images_ = images;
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

void ClearModuleImageCache() {
    SharedImageCache().Clear();
    Pins().Clear();
}

}  // namespace vlinux
