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

bool Printable(const std::string& text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
            return false;
    return true;
}

// The command line from /proc itself, its arguments joined by blanks as the snapshot joins them
// ("" when it cannot be read). ps's rendering of control and non-ASCII bytes depends on its
// version and locale, so such a command line is checked against this instead.
std::string ProcCommandLine(pid_t pid)
{
    std::string bytes;
    const int fd =
        open(("/proc/" + std::to_string(pid) + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, size_t(got));
    close(fd);
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    for (char& c : bytes)
        if (c == '\0') c = ' ';
    return bytes;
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
    // Control bytes and invalid UTF-8 in a command line are any process's choice.
    const std::string oddArgument = "tab\there\nnew\rline\x01\xff";
    live::LiveChild odd({"/bin/sh", "-c", "sleep 60; :", oddArgument});
    ASSERT_TRUE(odd.Ready());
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
            // (ps shows an empty command line in brackets, so an empty one read here means the
            // process has ended since ps's second look: what ps showed of it cannot be judged.)
            const std::string own = ProcCommandLine(pid);
            if (Bracketed(seen.Args))
                EXPECT_EQ(row->CmdLine, "<cannot get process command line>");
            else if (own.empty())
                continue;
            else if (!Printable(own))
                EXPECT_EQ(row->CmdLine, own.substr(0, 399));
            else
                EXPECT_EQ(row->CmdLine, seen.Args.substr(0, 399));
            ++compared;
        }
        EXPECT_GE(compared, 2);

        const live::ProcessRow* child = live::FindRow(rows, static_cast<uint32_t>(shell.Pid()));
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(child->CmdLine, prefix + filler + " ");
        EXPECT_EQ(child->ParentPid, static_cast<uint32_t>(getpid()));
        const live::ProcessRow* oddRow = live::FindRow(rows, static_cast<uint32_t>(odd.Pid()));
        ASSERT_NE(oddRow, nullptr);
        EXPECT_EQ(oddRow->CmdLine, "/bin/sh -c sleep 60; : " + oddArgument);
    }
}
