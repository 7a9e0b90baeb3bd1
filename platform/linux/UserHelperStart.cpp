#include "platform/linux/UserHelperStart.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/linux/UniqueFd.h"
#include "shared/KvoLinuxHelper.h"

namespace vlinux {

namespace {

const char* const kPkexecPaths[] = {"/usr/bin/pkexec", "/bin/pkexec"};

// pkexec's exit statuses: the dialog was dismissed; not authorised, no agent, or another error.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;

const char* PkexecPath() {
    for (const char* path : kPkexecPaths)
        if (access(path, X_OK) == 0) return path;
    return nullptr;
}

std::string FirstLine(const std::string& text) {
    size_t start = text.find_first_not_of(" \n");
    if (start == std::string::npos) return std::string();
    const size_t end = text.find('\n', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The helper's one line after "Error executing command as another user: " and the like.
std::string AfterLastColon(const std::string& line) {
    const size_t colon = line.rfind(": ");
    return colon == std::string::npos ? line : line.substr(colon + 2);
}

// Collects the child's end when it comes; the viewer does not wait for it.
void CollectLater(pid_t pid) {
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// The child's exit status once it has ended, waiting a few seconds at most.
bool EndOf(pid_t pid, int& exitStatus) {
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        }
        if (done < 0 && errno != EINTR) return false;
        usleep(10000);
    }
    CollectLater(pid);
    return false;
}

}  // namespace

bool CanAuthenticateToStartHelper() { return PkexecPath() != nullptr; }

UserHelperStart PkexecOutcome(int exitStatus, const std::string& errorText) {
    UserHelperStart result;
    const std::string line = FirstLine(errorText);
    if (exitStatus == kPkexecDismissed) {
        result.Outcome = UserHelperOutcome::Dismissed;
    } else if (errorText.find("Error getting authority") != std::string::npos) {
        // pkexec asks polkit over the system bus before anything else; without the bus its
        // reason reads "Could not connect: No such file or directory", which names no file of
        // ours.
        result.Outcome = UserHelperOutcome::NoPolkit;
    } else if (errorText.find("No authentication agent") != std::string::npos ||
               errorText.find("textual authentication agent") != std::string::npos) {
        // No agent in the session, and no terminal for pkexec's own.
        result.Outcome = UserHelperOutcome::NoAgent;
    } else if (exitStatus == kPkexecNotAuthorised &&
               errorText.find("Not authorized") != std::string::npos) {
        result.Outcome = UserHelperOutcome::Refused;
    } else {
        result.Outcome = UserHelperOutcome::Failed;
    }
    result.Reason = line.empty() ? "pkexec ended with status " + std::to_string(exitStatus)
                                 : AfterLastColon(line);
    return result;
}

UserHelperStart StartHelperForUser(const std::string& helperPath) {
    UserHelperStart result;
    const char* pkexec = PkexecPath();
    if (!pkexec) {
        result.Outcome = UserHelperOutcome::NoPkexec;
        result.Reason = "pkexec is not installed";
        return result;
    }
    // polkit's rule for the helper names its real path.
    char real[PATH_MAX];
    if (!realpath(helperPath.c_str(), real)) {
        result.Reason = helperPath + ": " + std::strerror(errno);
        return result;
    }
    // Each pipe's reading end stays here; the writing ends go to pkexec.
    int ends[2][2];
    if (pipe2(ends[0], O_CLOEXEC) != 0) {
        result.Reason = std::strerror(errno);
        return result;
    }
    UniqueFd answer(ends[0][0]), answerWriter(ends[0][1]);
    if (pipe2(ends[1], O_CLOEXEC) != 0) {
        result.Reason = std::strerror(errno);
        return result;
    }
    UniqueFd errors(ends[1][0]), errorsWriter(ends[1][1]);
    std::vector<std::string> words = {pkexec, real, KVO_LINUX_FOR_USER_OPTION};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid < 0) {
        result.Reason = std::strerror(errno);
        return result;
    }
    if (pid == 0) {
        // No terminal: pkexec asks through the desktop's agent, never on the terminal the viewer
        // was started from.
        setsid();
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        const int null = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (null >= 0) dup2(null, STDIN_FILENO);
        dup2(answerWriter.Get(), STDOUT_FILENO);
        dup2(errorsWriter.Get(), STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    answerWriter.Reset();
    errorsWriter.Reset();

    // Until the helper answers or pkexec ends: one byte that says it is up, or the reason.
    std::string said, errorText;
    bool answerOpen = true, errorsOpen = true;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kAuthenticationTimeoutMs);
    while ((answerOpen || errorsOpen) && (said.empty() || said[0] != KVO_LINUX_READY)) {
        pollfd watched[2] = {{answerOpen ? answer.Get() : -1, POLLIN, 0},
                             {errorsOpen ? errors.Get() : -1, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        const int ready = poll(watched, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) break;
        char chunk[512];
        if (watched[0].revents) {
            const ssize_t got = read(answer.Get(), chunk, sizeof chunk);
            if (got > 0 && said.size() < 4096) said.append(chunk, static_cast<size_t>(got));
            if (got == 0 || (got < 0 && errno != EINTR)) answerOpen = false;
        }
        if (watched[1].revents) {
            const ssize_t got = read(errors.Get(), chunk, sizeof chunk);
            if (got > 0 && errorText.size() < 4096)
                errorText.append(chunk, static_cast<size_t>(got));
            if (got == 0 || (got < 0 && errno != EINTR)) errorsOpen = false;
        }
    }
    answer.Reset();
    errors.Reset();

    if (!said.empty() && said[0] == KVO_LINUX_READY) {
        // The helper is our child and stays until this user's connection ends.
        CollectLater(pid);
        result.Outcome = UserHelperOutcome::Started;
        return result;
    }
    if (!said.empty()) {
        // pkexec ran the helper, and the helper said why it could not serve.
        CollectLater(pid);
        result.Reason = FirstLine(said);
        return result;
    }
    if (answerOpen || errorsOpen) {
        // Nobody answered in time. pkexec is ours to end while it still waits for the dialog.
        kill(pid, SIGTERM);
        CollectLater(pid);
        result.Reason =
            "no answer within " + std::to_string(kAuthenticationTimeoutMs / 1000) + " seconds";
        return result;
    }
    int exitStatus = 0;
    if (!EndOf(pid, exitStatus)) {
        result.Reason = "pkexec did not end";
        return result;
    }
    return PkexecOutcome(exitStatus, errorText);
}

}  // namespace vlinux
