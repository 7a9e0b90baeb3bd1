#include "soak/PidReuse.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <string>

#include "program/sysinfo/Snapshots.h"

namespace {

pid_t StartSleeper()
{
    const pid_t pid = fork();
    if (pid == 0) {
        for (;;) pause();
    }
    return pid;
}

void End(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The next fork of this namespace gets pid.
bool AimAt(pid_t pid)
{
    const int fd = open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string last = std::to_string(pid - 1);
    const bool wrote = write(fd, last.data(), last.size()) == ssize_t(last.size());
    close(fd);
    return wrote;
}

}  // namespace

TPidReuseResult RunPidReuseTrials(size_t trials)
{
    TPidReuseResult result;
    if (getpid() != 1) {
        result.Error = "not the first process of a private pid namespace";
        return result;
    }
    TLocalPSAPI provider;
    size_t attempts = 0;
    while (result.Trials < trials && attempts++ < trials * 4) {
        const pid_t old = StartSleeper();
        if (old < 0) {
            result.Error = std::string("fork: ") + std::strerror(errno);
            return result;
        }
        std::vector<TProcessInfo> snapshot;
        EnsureProcesses(provider, snapshot);
        const TProcessInfo* row = FindProcess(snapshot, static_cast<DWORD>(old));
        End(old);
        if (!row) {
            result.Error = "the snapshot lacks a process that runs";
            return result;
        }
        if (!AimAt(old)) {
            result.Error = std::string("ns_last_pid: ") + std::strerror(errno);
            return result;
        }
        const pid_t newcomer = StartSleeper();
        if (newcomer != old) {
            ++result.NotForced;
            if (newcomer > 0) End(newcomer);
            continue;
        }
        ++result.Trials;
        try {
            provider.KillProcess(row->Pid, row->CreationTime);
        } catch (const std::exception& refusal) {
            if (std::strncmp(refusal.what(), "Cannot open process, pid=", 25) == 0)
                ++result.Refused;
        }
        int status = 0;
        if (waitpid(newcomer, &status, WNOHANG) != 0) {
            ++result.WrongKills;
        } else {
            End(newcomer);
        }
    }
    return result;
}
