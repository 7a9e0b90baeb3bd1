#include "platform/linux/ProcessObject.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>

#include "platform/linux/ProcRoot.h"
#include "platform/linux/ProcStat.h"

namespace vlinux {

namespace {

int PidfdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

int PidfdSignal(int pidFd, int signal) {
    return static_cast<int>(syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0));
}

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// A module list build opens the process once per call, so the parsed maps are kept for a
// moment: long enough for one build of every list, short enough that a library loaded later
// appears at the next refresh. The key includes the start time, so a reused pid never sees
// another process's list.
class ImageCache {
public:
    std::shared_ptr<const std::vector<ModuleImage>> Find(const std::string& root, DWORD pid,
                                                         uint64_t startTime) {
        std::lock_guard<std::mutex> guard(lock_);
        const auto now = Clock::now();
        for (Entry& entry : entries_) {
            if (entry.Images && entry.Pid == pid && entry.StartTime == startTime &&
                entry.Root == root && now - entry.Made < kLifetime)
                return entry.Images;
        }
        return nullptr;
    }

    void Store(const std::string& root, DWORD pid, uint64_t startTime,
               std::shared_ptr<const std::vector<ModuleImage>> images) {
        std::lock_guard<std::mutex> guard(lock_);
        Entry& slot = entries_[next_];
        next_ = (next_ + 1) % kEntries;
        slot = Entry{root, pid, startTime, Clock::now(), std::move(images)};
    }

    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        for (Entry& entry : entries_) entry = Entry{};
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLifetime{1000};
    static constexpr size_t kEntries = 16;
    struct Entry {
        std::string Root;
        DWORD Pid = 0;
        uint64_t StartTime = 0;
        Clock::time_point Made;
        std::shared_ptr<const std::vector<ModuleImage>> Images;
    };
    std::mutex lock_;
    Entry entries_[kEntries];
    size_t next_ = 0;
};

ImageCache& Cache() {
    static ImageCache cache;
    return cache;
}

bool ReadStartTime(int dirFd, uint64_t& startTime) {
    std::string text;
    ProcStat stat;
    if (!ReadFileAt(dirFd, "stat", text, 4096)) return false;
    if (!ParseProcStat(text, stat)) {
        errno = EIO;
        return false;
    }
    startTime = stat.StartTime;
    return true;
}

DWORD GoneOr(int error) {
    return (error == ENOENT || error == ESRCH) ? ERROR_NO_SUCH_PROCESS : static_cast<DWORD>(error);
}

}  // namespace

ProcessObject::~ProcessObject() {
    CloseFd(memFd_);
    CloseFd(dirFd_);
    CloseFd(pidFd_);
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

    const bool live = procRoot == "/proc";
    if (live) {
        process->pidFd_ = PidfdOpen(static_cast<pid_t>(pid));
        if (process->pidFd_ < 0 && errno != ENOSYS) {
            SetLastError(errno == EINVAL || errno == ESRCH ? ERROR_NO_SUCH_PROCESS
                                                           : static_cast<DWORD>(errno));
            return nullptr;
        }
    }
    const std::string dir = procRoot + "/" + std::to_string(pid);
    process->dirFd_ = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (process->dirFd_ < 0) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }
    // The dir was opened after the pidfd: while the pidfd's process still exists its pid cannot
    // have been given to another, so the dir is that process's.
    if (process->pidFd_ >= 0 && PidfdSignal(process->pidFd_, 0) < 0 && errno == ESRCH) {
        SetLastError(ERROR_NO_SUCH_PROCESS);
        return nullptr;
    }
    if (!ReadStartTime(process->dirFd_, process->startTime_)) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }

    // The rights asked for, checked as the kernel checks them.
    if (access & PROCESS_VM_READ) {
        // Opening maps asks the kernel for ptrace-read access to the process.
        const int fd = openat(process->dirFd_, "maps", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            SetLastError(errno == EPERM || errno == EACCES ? ERROR_ACCESS_DENIED : GoneOr(errno));
            return nullptr;
        }
        close(fd);
    }
    if (access & PROCESS_TERMINATE) {
        const int result = process->pidFd_ >= 0 ? PidfdSignal(process->pidFd_, 0)
                           : live               ? kill(static_cast<pid_t>(pid), 0)
                                                : 0;
        if (result < 0) {
            SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : GoneOr(errno));
            return nullptr;
        }
    }
    return process;
}

ssize_t ProcessObject::ReadMemory(uint64_t address, void* buffer, size_t size) {
    if (memFd_ < 0) {
        memFd_ = openat(dirFd_, "mem", O_RDONLY | O_CLOEXEC);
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

std::shared_ptr<const std::vector<ModuleImage>> ProcessObject::Images() {
    if (images_) return images_;
    images_ = Cache().Find(root_, pid_, startTime_);
    if (images_) return images_;

    std::string maps;
    if (!ReadFileAt(dirFd_, "maps", maps, SIZE_MAX)) {
        SetLastError(GoneOr(errno));
        return nullptr;
    }
    char exe[PATH_MAX + 1];
    const ssize_t length = readlinkat(dirFd_, "exe", exe, PATH_MAX);
    const std::string exePath = length > 0 ? std::string(exe, static_cast<size_t>(length)) : "";
    auto images = std::make_shared<const std::vector<ModuleImage>>(
        BuildModuleImages(ParseMaps(maps), exePath));
    Cache().Store(root_, pid_, startTime_, images);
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

void ClearModuleImageCache() { Cache().Clear(); }

}  // namespace vlinux
