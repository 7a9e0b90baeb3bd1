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

#include "tests/live/LiveChild.h"
#include "tests/live/RunCommand.h"
#include "tests/live/SnapshotSource.h"

namespace {

struct PsProcess {
    pid_t ParentPid = 0;
    std::string User;
    std::string Args;
    bool operator==(const PsProcess& other) const
    {
        return ParentPid == other.ParentPid && User == other.User && Args == other.Args;
    }
};

std::map<pid_t, PsProcess> ListWithPs()
{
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
std::string AsPsShowsIt(const std::string& commandLine)
{
    std::string shown = commandLine;
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e) c = '?';
    return shown;
}

// ps shows "[name]" for a process without a command line (kernel threads, zombies).
bool Bracketed(const std::string& args)
{
    return !args.empty() && args[0] == '[';
}

// Whether we may read the process's mappings (the kernel's ptrace-read check).
bool MapsReadable(pid_t pid)
{
    const int fd = open(("/proc/" + std::to_string(pid) + "/maps").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    close(fd);
    return true;
}

std::string HostName()
{
    char name[HOST_NAME_MAX + 1] = {};
    gethostname(name, sizeof name - 1);
    return name;
}

}  // namespace

TEST(PsCrossCheck, EveryProcessOfPsWithItsParentOwnerAndCommandLine)
{
    // A shell whose command line is cut right after an argument: the blank that follows it is
    // the 399th character and stays.
    const std::string prefix = "/bin/sh -c sleep 60; : ";
    const std::string filler(398 - prefix.size(), 'x');
    live::LiveChild shell({"/bin/sh", "-c", "sleep 60; :", filler, "beyond"});
    ASSERT_TRUE(shell.Ready());
    const std::string host = HostName();

    for (const auto& source : live::AllSources()) {
        SCOPED_TRACE(source->What());
        const std::map<pid_t, PsProcess> before = ListWithPs();
        std::vector<live::ProcessRow> rows;
        ASSERT_TRUE(source->Processes(rows));
        const std::map<pid_t, PsProcess> after = ListWithPs();
        ASSERT_FALSE(before.empty());

        int compared = 0;
        for (const auto& [pid, seen] : before) {
            const auto later = after.find(pid);
            if (later == after.end() || !(later->second == seen)) continue;  // changed meanwhile
            SCOPED_TRACE("pid " + std::to_string(pid) + ": " + seen.Args);
            const live::ProcessRow* row = live::FindRow(rows, static_cast<uint32_t>(pid));
            if (row == nullptr) {
                ADD_FAILURE() << "missing from the snapshot";
                continue;
            }
            // Every process has a name, also one whose image we may not read; a kernel thread
            // is named as ps shows it.
            EXPECT_TRUE(row->HasName) << row->Name;
            if (Bracketed(seen.Args) && !MapsReadable(pid) && row->Name[0] == '[') {
                EXPECT_EQ(row->Name, seen.Args);
            }
            EXPECT_EQ(row->ParentPid, static_cast<uint32_t>(seen.ParentPid));
            EXPECT_EQ(row->Owner, host + "\\" + seen.User);
            if (Bracketed(seen.Args))
                EXPECT_EQ(row->CmdLine, "<cannot get process command line>");
            else
                EXPECT_EQ(AsPsShowsIt(row->CmdLine), seen.Args.substr(0, 399));
            ++compared;
        }
        EXPECT_GE(compared, 2);

        const live::ProcessRow* child = live::FindRow(rows, static_cast<uint32_t>(shell.Pid()));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->CmdLine, prefix + filler + " ");
        EXPECT_EQ(child->ParentPid, static_cast<uint32_t>(getpid()));
    }
}
