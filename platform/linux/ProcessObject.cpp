#include "platform/linux/ProcessObject.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>
#include <string_view>

#include "platform/linux/ProcRoot.h"
#include "platform/linux/ProcStat.h"
#include "platform/linux/ProcessShownName.h"

namespace vlinux {

struct ProcessPin {
    DWORD Pid = 0;
    int DirFd = -1;
    int StatFd = -1;
    // The process's pidfd (live processes only; -1 where the kernel gives none).
    int PidFd = -1;
    // Its maps, opened on the address space it had then (where we may read it): a read through
    // this fd finds nothing once that address space is gone, by an exec or the exit.
    int MapsFd = -1;
    // A kernel thread: it never gets an address space of its own, so its stat's fields stay.
    bool KernelThread = false;
    // What the stat read when the pin was made.
    std::string StatText;
    ProcessIdentity Identity;
    std::chrono::steady_clock::time_point ReadAt;

    ProcessPin() = default;
    ProcessPin(const ProcessPin&) = delete;
    ProcessPin& operator=(const ProcessPin&) = delete;
    ~ProcessPin() {
        for (int fd : {MapsFd, PidFd, StatFd, DirFd})
            if (fd >= 0) close(fd);
    }
};

namespace {

// How long the stat read when a process was pinned stands for it while its address space
// stays. A list build opens each process once per name and per module within well under this;
// a refresh a while later reads the stat again.
constexpr std::chrono::milliseconds kPinnedStatLifetime{100};

int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

// Signal 0 through the pidfd: 0 while the process lives and we may signal it, else errno
// (EPERM: it lives, but is not ours to signal; ESRCH: it has been reaped).
int SignalCheck(int pidFd) {
    return syscall(SYS_pidfd_send_signal, pidFd, 0, nullptr, 0) == 0 ? 0 : errno;
}

DWORD GoneOr(int error) {
    return (error == ENOENT || error == ESRCH) ? ERROR_NO_SUCH_PROCESS : static_cast<DWORD>(error);
}

// One read of the stat file that a pin holds. A /proc file reads the process it was opened
// for or nothing (ESRCH once that process has been reaped), never a later owner of the pid.
bool ReadStat(int statFd, std::string& text, ProcessIdentity& identity) {
    char buffer[4096];
    ssize_t got;
    do {
        got = pread(statFd, buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return false;
    text.assign(buffer, static_cast<size_t>(got));
    if (!ParseProcessIdentity(text, identity)) {
        errno = EIO;
        return false;
    }
    return true;
}

bool ReadIdentity(int statFd, ProcessIdentity& identity) {
    std::string text;
    return ReadStat(statFd, text, identity);
}

// The last few processes pinned afresh stay pinned, so that the next opens of the same process
// cost a check instead of opening its directory, stat file, pidfd and maps: a list build opens
// one process once per name and per module, in a row. A pin is only reused while its process
// still lives (its pidfd or its stat says so, exactly that process and never a later owner of
// the pid); otherwise the pid is opened afresh, whoever has it now.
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
std::shared_ptr<const ProcessPin> PinAfresh(const std::string& procRoot, DWORD pid, bool live) {
    auto pin = std::make_shared<ProcessPin>();
    pin->Pid = pid;
    const std::string dir = procRoot + "/" + std::to_string(pid);
    pin->DirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (pin->DirFd < 0) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }
    // The pidfd names whoever has the pid when it is opened. The stat read through the
    // directory afterwards shows that the directory's process still ran then, so it had the
    // pid all along: the pidfd is its own.
    if (live) {
        pin->PidFd = PidfdOpen(static_cast<pid_t>(pid));
        if (pin->PidFd < 0 && errno == ESRCH) {
            SetLastError(ERROR_NO_SUCH_PROCESS);
            return nullptr;
        }
    }
    pin->StatFd = openat(pin->DirFd, "stat", O_RDONLY | O_CLOEXEC);
    if (pin->StatFd < 0 || !ReadStat(pin->StatFd, pin->StatText, pin->Identity)) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }
    if (live && pin->Identity.Memory == MemoryAccess::Granted)
        pin->MapsFd = openat(pin->DirFd, "maps", O_RDONLY | O_CLOEXEC);
    ProcStat stat;
    pin->KernelThread = pin->Identity.Memory == MemoryAccess::NoAddressSpace &&
                        ParseProcStat(pin->StatText, stat) && (stat.Flags & kKernelThreadFlag);
    pin->ReadAt = std::chrono::steady_clock::now();
    return pin;
}

// Whether a remembered pin still stands for the process with its pid, with what its stat
// shows now; signalled gets the result of the signal check where one was made. A pin with
// maps stands only while its process keeps the address space it had (one byte of those maps
// tells, for a fraction of what a stat costs). Such a pin, or a kernel thread's, stands as it
// was read while it is young and its process lives; any other reads its stat again.
bool StillStands(const ProcessPin& pin, ProcessIdentity& identity, std::string& statText,
                 int& signalled) {
    char byte;
    if (pin.MapsFd >= 0 && pread(pin.MapsFd, &byte, 1, 0) != 1) return false;
    if ((pin.MapsFd >= 0 || pin.KernelThread) && pin.PidFd >= 0 &&
        std::chrono::steady_clock::now() - pin.ReadAt < kPinnedStatLifetime) {
        signalled = SignalCheck(pin.PidFd);
        if (signalled != 0 && signalled != EPERM) return false;
        identity = pin.Identity;
        statText = pin.StatText;
        return true;
    }
    return ReadStat(pin.StatFd, statText, identity) && identity.StartTime == pin.Identity.StartTime;
}

}  // namespace

ProcessObject::~ProcessObject() {
    if (memFd_ >= 0) close(memFd_);
    if (pidFd_ >= 0) close(pidFd_);
}

int ProcessObject::DirFd() const { return pin_->DirFd; }

const std::string& ProcessObject::StatText() const { return statText_; }

int ProcessObject::PidFd() const {
    if (pin_->PidFd >= 0) return pin_->PidFd;
    if (pidFd_ >= 0) return pidFd_;
    if (root_ != "/proc") {
        errno = EOPNOTSUPP;
        return -1;
    }
    // The pin got none (too many open files, say): one more try, checked as when pinning.
    const int fd = PidfdOpen(static_cast<pid_t>(pid_));
    if (fd < 0) return -1;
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
    int signalled = -1;  // not checked yet
    if (pin && !StillStands(*pin, process->identity_, process->statText_, signalled)) {
        Pins().Forget(pin.get());
        pin = nullptr;
        signalled = -1;
    }
    if (!pin) {
        pin = PinAfresh(procRoot, pid, live);
        if (!pin) return nullptr;
        if (live) Pins().Remember(pin);
        process->identity_ = pin->Identity;
        process->statText_ = pin->StatText;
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
        // Whether we may signal it: through the pidfd, or where there is none by pid, which
        // is still the process's own since it has just been read. The kill itself goes
        // through a pidfd.
        if (live && signalled < 0)
            signalled = pin->PidFd >= 0 ? SignalCheck(pin->PidFd)
                                        : (kill(static_cast<pid_t>(pid), 0) == 0 ? 0 : errno);
        if (live && signalled != 0) {
            SetLastError(signalled == EPERM ? ERROR_ACCESS_DENIED : GoneOr(signalled));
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

    // A kernel thread or a zombie has no address space: its maps are empty, unread.
    if (identity_.Memory == MemoryAccess::NoAddressSpace) {
        images_ = std::make_shared<const ProcessImages>(std::vector<ModuleImage>());
        return images_;
    }
    // Through the pinned maps where there is one: it reads the address space the pin was
    // checked against.
    std::string maps;
    const bool read = pin_->MapsFd >= 0 ? ReadOpenFile(pin_->MapsFd, maps, SIZE_MAX)
                                        : ReadFileAt(pin_->DirFd, "maps", maps, SIZE_MAX);
    if (!read) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }
    // A path of PATH_MAX bytes and the mark the kernel may append (" (deleted)").
    char exe[PATH_MAX + 128];
    const ssize_t length = readlinkat(pin_->DirFd, "exe", exe, sizeof exe);
    const std::string exePath = length > 0 ? std::string(exe, static_cast<size_t>(length)) : "";
    auto images = std::make_shared<const ProcessImages>(ModuleImagesOfMaps(maps, exePath));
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
