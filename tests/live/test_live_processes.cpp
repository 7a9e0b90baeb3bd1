// The process snapshot against ps: every process that ps lists both before and after the
// snapshot, unchanged, is in it with the parent, owner and command line that ps shows.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "program/sysinfo/Snapshots.h"
#include "tests/live/LiveChild.h"
#include "tests/live/RunCommand.h"

namespace {

struct PsProcess {
    pid_t ParentPid = 0;
    std::string User;
    std::string Args;
    bool operator==(const PsProcess& other) const {
        return ParentPid == other.ParentPid && User == other.User && Args == other.Args;
    }
};

std::map<pid_t, PsProcess> ListWithPs() {
    std::map<pid_t, PsProcess> processes;
    std::string output;
    if (!live::RunCommand("LC_ALL=C ps -ww -e -o pid=,ppid=,user:64=,args=", output))
        return processes;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        pid_t pid = 0;
        PsProcess process;
        if (!(fields >> pid >> process.ParentPid >> process.User)) continue;
        std::getline(fields >> std::ws, process.Args);
        processes[pid] = process;
    }
    return processes;
}

// A command line as ps shows it in the C locale: each byte outside printable ASCII as '?'.
std::string AsPsShowsIt(const std::string& commandLine) {
    std::string shown = commandLine;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
    return shown;
}

// ps shows "[name]" for a process without a command line (kernel threads, zombies).
bool Bracketed(const std::string& args) { return !args.empty() && args[0] == '['; }

// Whether we may read the process's mappings (the kernel's ptrace-read check).
bool MapsReadable(pid_t pid) {
    const int fd = open(("/proc/" + std::to_string(pid) + "/maps").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

}  // namespace

TEST(LiveProcesses, EveryProcessOfPsWithItsParentOwnerAndCommandLine) {
    live::LiveChild shell({"/bin/sh", "-c", "sleep 60; :"});
    ASSERT_TRUE(shell.Ready());

    const std::map<pid_t, PsProcess> before = ListWithPs();
    TLocalPSAPI provider;
    std::vector<TProcessInfo> processes;
    EnsureProcesses(provider, processes);
    const std::map<pid_t, PsProcess> after = ListWithPs();
    ASSERT_FALSE(before.empty());

    const std::string host = HostName();
    int compared = 0;
    for (const auto& [pid, seen] : before) {
        const auto later = after.find(pid);
        if (later == after.end() || !(later->second == seen)) continue;  // changed in between
        SCOPED_TRACE("pid " + std::to_string(pid) + ": " + seen.Args);
        const TProcessInfo* record = FindProcess(processes, static_cast<DWORD>(pid));
        if (record == nullptr) {
            ADD_FAILURE() << "missing from the snapshot";
            continue;
        }
        if (!record->HasName) {
            // Nothing could be read of it: it has no address space, or we may not read it.
            EXPECT_TRUE(Bracketed(seen.Args) || !MapsReadable(pid));
            EXPECT_EQ(record->ParentPid, 0u);
            EXPECT_EQ(record->Owner, "");
            EXPECT_EQ(record->CmdLine, "");
            continue;
        }
        EXPECT_EQ(record->ParentPid, static_cast<DWORD>(seen.ParentPid));
        EXPECT_EQ(record->Owner, host + "\\" + seen.User);
        if (Bracketed(seen.Args))
            EXPECT_EQ(record->CmdLine, "<cannot get process command line>");
        else
            EXPECT_EQ(AsPsShowsIt(record->CmdLine), seen.Args.substr(0, 399));
        ++compared;
    }
    EXPECT_GE(compared, 2);

    const TProcessInfo* child = FindProcess(processes, static_cast<DWORD>(shell.Pid()));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->CmdLine, "/bin/sh -c sleep 60; :");
    EXPECT_EQ(child->ParentPid, static_cast<DWORD>(getpid()));
    EXPECT_TRUE(child->ParentValid);
}
