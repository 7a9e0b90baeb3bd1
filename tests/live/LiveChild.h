// A child process the test starts and owns: started with a command line, ready once the
// program it runs has been loaded, and killed and reaped at the end.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace live {

class LiveChild {
public:
    // Runs argv[0] with argv. A shell child (sh -c 'sleep 60; :') counts as ready when it has
    // started its own child, so its libraries are mapped by then; any other when its
    // executable is no longer ours.
    explicit LiveChild(std::vector<std::string> argv);
    ~LiveChild();
    LiveChild(const LiveChild&) = delete;
    LiveChild& operator=(const LiveChild&) = delete;

    pid_t Pid() const { return pid_; }
    // Whether it reached the ready state in time.
    bool Ready() const { return ready_; }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
};

// The target of a symbolic link, "" when it cannot be read.
std::string LinkTarget(const std::string& path);

}  // namespace live
