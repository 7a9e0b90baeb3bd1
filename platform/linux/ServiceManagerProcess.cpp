#include "platform/linux/ServiceManagerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/linux/Device.h"
#include "platform/linux/UniqueFd.h"
#include "shared/KvoLinuxHelper.h"

namespace vlinux {

namespace {

thread_local std::string lastStartFailure;

// The helper's one line on why it could not set its device up, after the first byte.
std::string ReadFailureLine(int fd, char first) {
    std::string line(1, first);
    char chunk[256];
    ssize_t got;
    while (line.size() < 1024 && (got = read(fd, chunk, sizeof chunk)) > 0)
        line.append(chunk, static_cast<size_t>(got));
    const size_t end = line.find('\n');
    if (end != std::string::npos) line.erase(end);
    return line;
}

// A pidfd stands for one process rather than a number, so a signal sent through it cannot reach a
// later process with the same pid. A negative result means there is none.
int PidFdOpen(pid_t pid) { return static_cast<int>(syscall(SYS_pidfd_open, pid, 0)); }

bool SignalPidFd(int pidFd, int signal) {
    return syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0) == 0;
}

// A pidfd becomes readable when its process ends. False means the time ran out or poll failed; an
// interrupted wait starts over with the full timeout.
bool WaitForExit(int pidFd, int timeoutMs) {
    pollfd watched{pidFd, POLLIN, 0};
    int ready;
    do {
        ready = poll(&watched, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Moves a close-on-exec descriptor to a number at or above floor; it stays where it is when
// that cannot be done.
void MoveAbove(UniqueFd& fd, int floor) {
    if (fd.Get() >= floor) return;
    const int moved = fcntl(fd.Get(), F_DUPFD_CLOEXEC, floor);
    if (moved >= 0) fd.Reset(moved);
}

// A pipe whose ends close on exec, each with its owner; false with errno.
bool MakePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return false;
    readEnd.Reset(ends[0]);
    writeEnd.Reset(ends[1]);
    return true;
}

}  // namespace

bool ProcessStartTime(pid_t pid, unsigned long long& startTime) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!file || !std::getline(file, text)) return false;
    // The command name in parentheses may itself hold spaces and parentheses, as in "42 (a) b) S
    // 1", so the fields are counted from the last ')'.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(text.substr(close + 1));
    std::string state;
    fields >> state;  // field 3
    // A zombie keeps its stat file until it is reaped, but it has already ended.
    if (state == "Z" || state == "X") return false;
    std::string skip;
    // Skips fields 4 to 21, which leaves the stream at field 22, the start time.
    for (int field = 4; field < 22; ++field) fields >> skip;
    return static_cast<bool>(fields >> startTime);
}

// Collects the helper's exit status when it is our own child; nothing otherwise.
void ReapIfChild(pid_t pid) {
    int status;
    waitpid(pid, &status, WNOHANG);
}

bool IsRunning(const RunningState& state) {
    unsigned long long now = 0;
    return state.Pid > 0 && ProcessStartTime(state.Pid, now) && now == state.StartTime;
}

const std::string& LastHelperStartFailure() { return lastStartFailure; }

bool LaunchHelper(const std::string& name, const std::string& imagePath, DWORD argumentCount,
                  LPCSTR* arguments, RunningState& state) {
    lastStartFailure.clear();
    UniqueFd infoRead, infoWrite, readyRead, readyWrite;
    if (!MakePipe(infoRead, infoWrite) || !MakePipe(readyRead, readyWrite)) {
        SetLastError(static_cast<DWORD>(errno));
        return false;
    }
    // Above the standard streams and fd 3, which the child sets up in their place.
    for (UniqueFd* fd : {&infoRead, &infoWrite, &readyRead, &readyWrite}) MoveAbove(*fd, 10);
    constexpr int kReadyFd = 3;
    const std::string readyText = std::to_string(kReadyFd);
    const std::string device = DeviceSocketPath(name);
    std::vector<std::string> words = {imagePath, "--device", device, "--ready-fd", readyText};
    for (DWORD i = 0; i < argumentCount && arguments; ++i) {
        if (arguments[i]) words.emplace_back(arguments[i]);
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);

    const pid_t starter = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        SetLastError(static_cast<DWORD>(errno));
        return false;
    }
    if (pid == 0) {
        // The helper: its own session, quiet standard streams, nothing of ours but fd 3. It is
        // told to stop when the thread that started it ends (with it, its viewer, also one that
        // crashed), and does not start when that has happened already.
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != starter) _exit(127);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        signal(SIGPIPE, SIG_DFL);
        const int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
        }
        // fd 3 becomes the ready pipe (dup2 leaves it inheritable); the info pipe closes on exec.
        dup2(readyWrite.Get(), kReadyFd);
        syscall(SYS_close_range, kReadyFd + 1, ~0u, 4u /* CLOSE_RANGE_CLOEXEC */);
        execv(argv[0], argv.data());
        const int error = errno;
        if (write(infoWrite.Get(), &error, sizeof error) !=
            sizeof error) { /* nothing to tell it with */
        }
        _exit(127);
    }

    // Our copies of the child's ends go, so that its exit or exec ends our reads.
    infoWrite.Reset();
    readyWrite.Reset();
    const UniqueFd pidFdOwner(PidFdOpen(pid));
    const int pidFd = pidFdOwner.Get();
    int execError = 0;
    ssize_t got;
    do {
        got = read(infoRead.Get(), &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    infoRead.Reset();
    bool started = false;
    DWORD error = ERROR_SUCCESS;
    if (got == static_cast<ssize_t>(sizeof execError)) {
        error = static_cast<DWORD>(execError);  // the image could not be run
        lastStartFailure = imagePath + ": " + std::strerror(execError);
    } else {
        pollfd watched{readyRead.Get(), POLLIN, 0};
        int answer;
        do {
            answer = poll(&watched, 1, kServiceStartTimeoutMs);
        } while (answer < 0 && errno == EINTR);
        char byte = 0;
        const bool answered = answer > 0 && read(readyRead.Get(), &byte, 1) == 1;
        if (answered && byte == KVO_LINUX_READY) {
            started = true;
        } else if (answer == 0) {
            error = ERROR_SERVICE_REQUEST_TIMEOUT;
            lastStartFailure = "it did not set its device up within " +
                               std::to_string(kServiceStartTimeoutMs / 1000) + " seconds";
            if (pidFd >= 0) SignalPidFd(pidFd, SIGKILL);
        } else {
            error = ERROR_SERVICE_SPECIFIC_ERROR;  // the helper ended before its device was up
            lastStartFailure = answered ? ReadFailureLine(readyRead.Get(), byte)
                                        : std::string("it ended before its device was up");
        }
    }
    readyRead.Reset();
    if (started) {
        state.Pid = pid;
        started = ProcessStartTime(pid, state.StartTime);
        if (!started) error = ERROR_SERVICE_SPECIFIC_ERROR;
    }
    if (!started) {
        if (pidFd >= 0) WaitForExit(pidFd, kServiceStopTimeoutMs);
        ReapIfChild(pid);
        SetLastError(error);
    }
    return started;
}

void StopHelper(const std::string& name, const RunningState& state) {
    const UniqueFd pidFdOwner(PidFdOpen(state.Pid));
    const int pidFd = pidFdOwner.Get();
    unsigned long long startTime = 0;
    if (pidFd >= 0 && ProcessStartTime(state.Pid, startTime) && startTime == state.StartTime) {
        SignalPidFd(pidFd, SIGTERM);
        if (!WaitForExit(pidFd, kServiceStopTimeoutMs)) {
            SignalPidFd(pidFd, SIGKILL);
            WaitForExit(pidFd, kServiceStopTimeoutMs);
            unlink(DeviceSocketPath(name).c_str());  // it had no chance to remove it
        }
    }
    // Also a helper of ours that ended by itself: its zombie holds the pid, so this cannot
    // reap anyone else.
    ReapIfChild(state.Pid);
}

}  // namespace vlinux
