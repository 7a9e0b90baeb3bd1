// Every process that /proc lists gets a name and the properties /proc shows every user, also
// when its image cannot be read: kernel threads, processes whose exe and maps are refused, a
// process whose stat is garbled, and a /proc mounted with hidepid (only one's own processes).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/linux/ProcRoot.h"
#include "platform/linux/ProcessObject.h"
#include "platform/linux/ProcessShownName.h"
#include "program/sysinfo/LocalPSAPI.h"
#include "program/sysinfo/Snapshots.h"
#include "tests/linux/ImageFiles.h"

using namespace std::string_literals;

namespace {

struct FakeProcess {
    DWORD Pid;
    std::string Comm;
    DWORD ParentPid;
    uint64_t Flags;
    uint64_t StartTicks;
    std::string Uids;     // the four numbers of the Uid: line
    std::string Maps;     // empty: no address space that we may read
    std::string Cmdline;  // NUL-separated
    const char* Exe;      // null: the link cannot be read
};

constexpr uint64_t kKernelFlags = 0x208040;  // PF_KTHREAD among others, as kthreadd shows
constexpr uint64_t kUserFlags = 0x400100;

const char kToolMaps[] =
    "00400000-00401000 r--p 00000000 08:01 9          /usr/bin/tool\n"
    "00401000-00402000 r-xp 00001000 08:01 9          /usr/bin/tool\n";

std::string MakeTree(const std::vector<FakeProcess>& processes)
{
    char pattern[] = "/tmp/vt-names-XXXXXX";
    const std::string root = mkdtemp(pattern);
    WriteFile(root + "/stat", "cpu 1 2 3 4\nbtime 1700000000\n");
    for (const FakeProcess& p : processes) {
        const std::string dir = root + "/" + std::to_string(p.Pid);
        mkdir(dir.c_str(), 0755);
        WriteFile(dir + "/stat", std::to_string(p.Pid) + " (" + p.Comm + ") S " +
                                     std::to_string(p.ParentPid) + " 0 0 0 -1 " +
                                     std::to_string(p.Flags) + " 0 0 0 0 0 0 0 0 20 0 1 0 " +
                                     std::to_string(p.StartTicks) + " 0 0\n");
        WriteFile(dir + "/status", "Name:\t" + p.Comm + "\nPPid:\t" + std::to_string(p.ParentPid) +
                                       "\nUid:\t" + p.Uids + "\n");
        OwnProcessDirectory(dir, p.Uids);
        WriteFile(dir + "/maps", p.Maps);
        WriteFile(dir + "/cmdline", p.Cmdline);
        WriteFile(dir + "/environ", "");
        if (p.Exe) symlink(p.Exe, (dir + "/exe").c_str());
    }
    return root;
}

void RemoveTree(const std::string& root)
{
    ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

std::string Host()
{
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    return host;
}

class ProcessNames : public ::testing::Test {
protected:
    void Use(const std::string& root) { vlinux::SetProcRoot(root); }
    void TearDown() override { vlinux::SetProcRoot("/proc"); }
};

TEST_F(ProcessNames, EveryReadableStatGivesARecordNamedAsPsNamesIt)
{
    const std::string root = MakeTree({
        {1, "init", 0, kUserFlags, 1, "0\t0\t0\t0", "", "/sbin/init\0splash\0"s, nullptr},
        {2, "kthreadd", 0, kKernelFlags, 1, "0\t0\t0\t0", "", "", nullptr},
        {3, "kworker/0:1", 2, kKernelFlags, 5, "0\t0\t0\t0", "", "", nullptr},
        {4, "sshd", 1, kUserFlags, 9, "4000124\t4000124\t4000124\t4000124", "",
         "sshd: alice [priv]\0"s, nullptr},
        {5, "tool", 1, kUserFlags, 9, "0\t0\t0\t0", kToolMaps, "/usr/bin/tool\0-v\0"s,
         "/usr/bin/tool"},
        {6, "a (b) c", 4, kUserFlags, 12, "0\t4000123\t0\t0", "", "relative/bin\0"s, nullptr},
    });
    mkdir((root + "/7").c_str(), 0755);
    WriteFile(root + "/7/stat", "7 garbled");  // no parentheses: nothing can be told of it
    Use(root);

    TLocalPSAPI provider;
    std::vector<TProcessInfo> processes;
    provider.GetProcessList(processes);
    ASSERT_EQ(processes.size(), 7u);

    const std::string host = Host();
    const struct {
        DWORD pid;
        bool hasName;
        const char* name;
        const char* fullName;
        DWORD parent;
        std::string owner;
        const char* cmdLine;
    } expected[] = {
        {1, true, "init", "/sbin/init (as its command line names it)", 0,
         host + "\\" + FixtureOwnerName(0), "/sbin/init splash"},
        {2, true, "[kthreadd]", "[kthreadd]", 0, host + "\\" + FixtureOwnerName(0),
         "<cannot get process command line>"},
        {3, true, "[kworker/0:1]", "[kworker/0:1]", 2, host + "\\" + FixtureOwnerName(0),
         "<cannot get process command line>"},
        {4, true, "sshd", "sshd", 1, host + "\\" + FixtureOwnerName(4000124), "sshd: alice [priv]"},
        {5, true, "tool", "/usr/bin/tool", 1, host + "\\" + FixtureOwnerName(0),
         "/usr/bin/tool -v"},
        {6, true, "a (b) c", "a (b) c", 4, host + "\\" + FixtureOwnerName(4000123), "relative/bin"},
        {7, false, "<cannot get process image name>", "<cannot get process image name>", 0, "", ""},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE("pid " + std::to_string(e.pid));
        const TProcessInfo* record = FindProcess(processes, e.pid);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->HasName, e.hasName);
        EXPECT_EQ(record->Name, e.name);
        EXPECT_EQ(record->FullName, e.fullName);
        EXPECT_EQ(record->ParentPid, e.parent);
        EXPECT_EQ(record->Owner, e.owner);
        EXPECT_EQ(record->CmdLine, e.cmdLine);
        EXPECT_TRUE(record->ParentValid);
        if (e.hasName) {
            EXPECT_NE(record->CreationTime, 0);
        }
    }
    RemoveTree(root);
}

// With hidepid=2 the other users' directories are not listed at all; with hidepid=1 they are,
// but nothing in them can be read. Either way the list holds what can be seen, without error.
TEST_F(ProcessNames, AHidepidViewListsOnlyWhatItShows)
{
    const std::string root = MakeTree({
        {300, "bash", 1, kUserFlags, 50, "1000\t1000\t1000\t1000", "", "-bash\0"s, nullptr},
        {301, "vim", 300, kUserFlags, 60, "1000\t1000\t1000\t1000", "", "/usr/bin/vim\0x\0"s,
         nullptr},
    });
    mkdir((root + "/299").c_str(), 0555);  // listed, but its files are hidden
    Use(root);

    TLocalPSAPI provider;
    std::vector<TProcessInfo> processes;
    EnsureProcesses(provider, processes);
    ASSERT_EQ(processes.size(), 3u);
    EXPECT_EQ(processes[0].Name, "<cannot get process image name>");
    EXPECT_FALSE(processes[0].HasName);
    EXPECT_EQ(processes[1].Name, "bash");
    EXPECT_EQ(processes[1].FullName, "bash");  // "-bash" is no path
    EXPECT_EQ(processes[2].Name, "vim");
    EXPECT_EQ(processes[2].FullName, "/usr/bin/vim (as its command line names it)");
    // Its parent is not in this view: a parent the list does not hold.
    EXPECT_EQ(processes[1].ParentPid, 1u);
    EXPECT_FALSE(processes[1].ParentValid);
    EXPECT_EQ(processes[2].ParentPid, 300u);
    EXPECT_TRUE(processes[2].ParentValid);
    RemoveTree(root);
}

TEST(ShownProcessName, KernelThreadsInBracketsOthersByCommandAndAbsoluteFirstArgument)
{
    const struct {
        uint32_t parent;
        uint64_t flags;
        std::string comm;
        std::string cmdline;
        const char* name;
        const char* fullName;
    } cases[] = {
        {0, kKernelFlags, "kthreadd", "", "[kthreadd]", "[kthreadd]"},
        {2, 0, "kworker/0:1", "", "[kworker/0:1]", "[kworker/0:1]"},  // a child of kthreadd
        {1, 0x200000, "rcu_gp", "", "[rcu_gp]", "[rcu_gp]"},
        {1, kUserFlags, "systemd", "/lib/systemd/systemd\0--user\0"s, "systemd",
         "/lib/systemd/systemd (as its command line names it)"},
        {1, kUserFlags, "sh", "sh\0-c\0x\0"s, "sh", "sh"},
        {1, kUserFlags, "zombie", "", "zombie", "zombie"},
        {1, kUserFlags, "cut", "/no/terminating/nul", "cut",
         "/no/terminating/nul (as its command line names it)"},
    };
    for (const auto& c : cases) {
        vlinux::ProcStat stat;
        stat.Command = c.comm;
        stat.ParentPid = c.parent;
        stat.Flags = c.flags;
        const vlinux::ShownName shown = vlinux::ShownProcessName(stat, c.cmdline);
        EXPECT_EQ(shown.Name, c.name) << c.comm;
        EXPECT_EQ(shown.FullName, c.fullName) << c.comm;
    }
}

// The record names a process from its exe link and leaves the maps to its module list: a
// process whose maps cannot be read is still named after its image, and one whose maps can be
// read lists that image first.
TEST_F(ProcessNames, TheMainImageComesFromTheExeLinkAndTheMapsWaitForTheModules)
{
    const std::string root = MakeTree({
        {20, "tool", 1, kUserFlags, 9, "0\t0\t0\t0", kToolMaps, "tool\0"s, "/usr/bin/tool"},
        {21, "tool", 1, kUserFlags, 9, "0\t0\t0\t0", "", "tool\0"s, "/usr/bin/tool (deleted)"},
    });
    // Maps that cannot be read as a file.
    ASSERT_EQ(unlink((root + "/21/maps").c_str()), 0);
    ASSERT_EQ(mkdir((root + "/21/maps").c_str(), 0755), 0);
    Use(root);

    TLocalPSAPI provider;
    std::vector<TProcessInfo> processes;
    EnsureProcesses(provider, processes);
    ASSERT_EQ(processes.size(), 2u);
    const struct {
        DWORD pid;
        const char* fullName;
        const char* firstModule;
    } expected[] = {
        {20, "/usr/bin/tool", "/usr/bin/tool"},
        {21, "/usr/bin/tool (deleted)", "<cannot open process>"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE("pid " + std::to_string(e.pid));
        TProcessInfo& record = *const_cast<TProcessInfo*>(FindProcess(processes, e.pid));
        EXPECT_TRUE(record.HasName);
        EXPECT_EQ(record.FullName, e.fullName);
        EXPECT_EQ(record.CmdLine, "tool");
        EnsureModules(provider, record);
        ASSERT_FALSE(record.Modules.empty());
        EXPECT_EQ(record.Modules[0].FullName, e.firstModule);
    }
    RemoveTree(root);
}

}  // namespace
