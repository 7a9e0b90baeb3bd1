#include "tests/live/LiveChild.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>

namespace live {

namespace {

std::vector<pid_t> ChildrenOf(pid_t pid)
{
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/children");
    std::vector<pid_t> children;
    for (pid_t child; file >> child;) children.push_back(child);
    return children;
}

}  // namespace

std::string LinkTarget(const std::string& path)
{
    char target[PATH_MAX + 1];
    const ssize_t n = readlink(path.c_str(), target, PATH_MAX);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
}

LiveChild::LiveChild(std::vector<std::string> argv)
{
    const bool shell = argv.size() >= 3 && argv[1] == "-c";
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::vector<char*> args;
        for (std::string& arg : argv) args.push_back(arg.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    if (pid_ < 0) return;
    const std::string own = LinkTarget("/proc/self/exe");
    const std::string exe = "/proc/" + std::to_string(pid_) + "/exe";
    for (int i = 0; i < 5000 && !ready_; ++i) {
        const std::string now = LinkTarget(exe);
        ready_ = !now.empty() && now != own && (!shell || !ChildrenOf(pid_).empty());
        if (!ready_) usleep(1000);
    }
}

LiveChild::~LiveChild()
{
    if (pid_ <= 0) return;
    // A shell's own child would outlive it, re-parented.
    for (pid_t child : ChildrenOf(pid_)) kill(child, SIGKILL);
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

}  // namespace live
