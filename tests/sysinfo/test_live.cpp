// The local provider on the live machine: this test process itself, and children it starts
// with a known command line and environment.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/ProcessHelpers.h"
#include "program/sysinfo/FileHelpers.h"
#include "program/sysinfo/Snapshots.h"
#include "program/sysinfo/ThrowLastError.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The strings of a NUL-separated block that begin within its first maxBytes bytes, each
// followed by CR LF; a string cut by the limit is kept with what was read of it.
std::string EnvironmentText(const std::string& block, size_t maxBytes)
{
    const std::string read = block.substr(0, maxBytes);
    std::string text;
    size_t start = 0;
    while (start < read.size()) {
        size_t end = read.find('\0', start);
        if (end == std::string::npos) end = read.size();
        if (end == start) break;
        text += read.substr(start, end - start) + "\r\n";
        start = end + 1;
    }
    return text;
}

std::string ExpectedOwner(uid_t uid)
{
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    const passwd* user = getpwuid(uid);
    return std::string(host) + "\\" + (user ? user->pw_name : std::to_string(uid));
}

// A child that sleeps until the test ends it; reaped on destruction.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& environment)
    {
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        // posix_spawn returns once the new program runs.
        if (posix_spawn(&FPid, args[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
            FPid = -1;
        else
            WaitUntilSleeping();
    }
    ~Child()
    {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            Reap();
        }
    }
    DWORD Pid() const { return static_cast<DWORD>(FPid); }
    // Running, not ended (an ended child stays a zombie until reaped).
    bool Alive() const
    {
        if (FPid <= 0) return false;
        siginfo_t info = {};
        return waitid(P_PID, static_cast<id_t>(FPid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }
    // The wait status once it has ended, without waiting for it to end.
    bool EndedBySigkill()
    {
        int status = 0;
        if (waitpid(FPid, &status, WNOHANG) != FPid) return false;
        FPid = -1;
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    }
    void Reap()
    {
        if (FPid > 0) waitpid(FPid, nullptr, 0);
        FPid = -1;
    }

private:
    // The spawn returns while the kernel is still loading the new program; it has settled once
    // the C library is mapped and the program sleeps.
    void WaitUntilSleeping() const
    {
        const std::string dir = "/proc/" + std::to_string(FPid) + "/";
        for (int i = 0; i < 5000; ++i) {
            const std::string stat = ReadFile(dir + "stat");
            const size_t end = stat.rfind(')');
            if (end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'S' &&
                ReadFile(dir + "maps").find("libc.so") != std::string::npos)
                return;
            usleep(1000);
        }
    }

    pid_t FPid = -1;
};

}  // namespace

TEST(LiveProvider, OwnProcessRecord)
{
    TLocalPSAPI provider;
    const DWORD self = static_cast<DWORD>(getpid());

    HMODULE first = nullptr;
    DWORD count = 0;
    const TProcessObjectRef opened = provider.OpenProcessObject(self);
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(provider.EnumModules(*opened, &first, 1, count));
    EXPECT_GT(count, 1u);  // the full count, though only one fits

    const TProcessInfo record(provider, self);
    EXPECT_TRUE(record.HasName);
    EXPECT_EQ(record.Name, "test_sysinfo");
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    EXPECT_EQ(record.FullName, exe);
    EXPECT_EQ(record.Owner, ExpectedOwner(geteuid()));
    EXPECT_EQ(record.ParentPid, static_cast<DWORD>(getppid()));
    EXPECT_NE(record.CreationTime, 0);
    std::string commandLine = ReadFile("/proc/self/cmdline");
    if (!commandLine.empty() && commandLine.back() == '\0') commandLine.pop_back();
    for (char& c : commandLine)
        if (c == '\0') c = ' ';
    EXPECT_EQ(record.CmdLine, commandLine.substr(0, 399));
    EXPECT_EQ(record.Description, "Vantorel system-information tests");
}

TEST(LiveProvider, OwnModulesStartWithTheExecutableAndHoldLibc)
{
    TLocalPSAPI provider;
    TProcessInfo self(provider, static_cast<DWORD>(getpid()));
    EnsureModules(provider, self);
    ASSERT_GT(self.Modules.size(), 2u);
    EXPECT_EQ(self.Modules[0].FullName, self.FullName);
    bool libc = false;
    for (const TModuleInfo& module : self.Modules) {
        EXPECT_TRUE(module.HasName) << module.Name;
        EXPECT_NE(module.BaseAddress, 0u) << module.Name;
        if (module.Name.rfind("libc.so", 0) == 0) {
            libc = true;
            // Our own libc is mapped in this process at the address the record gives.
            EXPECT_GT(module.ImageSize, 0u);
            EXPECT_GE(module.EntryPoint, module.BaseAddress);
        }
    }
    EXPECT_TRUE(libc);
}

TEST(LiveProvider, OwnVersionIsTheBuildsFileVersion)
{
    EXPECT_EQ(GetOwnVersionText(), VT_FILE_VERSION);
}

TEST(LiveProvider, ChildCommandLineIsCutAt399AndEnvironmentAt8192Bytes)
{
    // The cut falls inside an argument (a cut at a separator cannot be told from the end).
    std::vector<std::string> args = {"/bin/sleep", "6000"};
    for (int i = 0; i < 300; ++i) args.push_back("0");  // sleep adds up its arguments
    std::vector<std::string> environment;
    std::string block;
    for (int i = 0; i < 400; ++i) {
        environment.push_back("VT_" + std::to_string(i) + "=" + std::string(i % 50, 'v'));
        block += environment.back() + '\0';
    }
    ASSERT_GT(block.size(), 8192u);
    Child child(args, environment);
    ASSERT_TRUE(child.Alive());

    TLocalPSAPI provider;
    const TProcessInfo record(provider, child.Pid());
    EXPECT_EQ(record.Name, "sleep");
    std::string joined;
    for (const std::string& a : args) joined += (joined.empty() ? "" : " ") + a;
    ASSERT_GT(joined.size(), 399u);
    EXPECT_EQ(record.CmdLine, joined.substr(0, 399));
    // Compared as a flag: a mismatch of nine kilobytes is no help in the log.
    EXPECT_TRUE(record.Environment == EnvironmentText(block, 8192)) << record.Environment.size();
    EXPECT_EQ(record.ParentPid, static_cast<DWORD>(getpid()));
    EXPECT_EQ(record.Owner, ExpectedOwner(geteuid()));
}

TEST(LiveKillProcess, PidThatHasGoneIsReportedWithTheSystemText)
{
    Child child({"/bin/sleep", "600"}, {});
    const DWORD pid = child.Pid();
    kill(static_cast<pid_t>(pid), SIGKILL);
    child.Reap();

    TLocalPSAPI provider;
    try {
        provider.KillProcess(pid, 0);
        FAIL() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot open process, pid=" + std::to_string(pid) +
                      "\n\nGetLastError returns: " + std::to_string(ERROR_NO_SUCH_PROCESS) + ", " +
                      SystemErrorText(ERROR_NO_SUCH_PROCESS));
        EXPECT_EQ(e.Message().substr(e.Message().size() - 2), "\r\n");
    }
}

TEST(LiveKillProcess, ReusedPidIsRefusedAndTheRightOneIsKilled)
{
    Child child({"/bin/sleep", "600"}, {});
    TLocalPSAPI provider;
    const TProcessInfo record(provider, child.Pid());
    ASSERT_NE(record.CreationTime, 0);

    // Another creation time: the pid names a process the snapshot did not see.
    EXPECT_THROW(
        {
            try {
                provider.KillProcess(child.Pid(), record.CreationTime + 1);
            } catch (const Exception& e) {
                EXPECT_EQ(
                    e.Message().rfind("Cannot open process, pid=" + std::to_string(child.Pid()) +
                                          "\n\nGetLastError returns: " +
                                          std::to_string(ERROR_NO_SUCH_PROCESS) + ", ",
                                      0),
                    0u);
                throw;
            }
        },
        Exception);
    EXPECT_TRUE(child.Alive());

    // The right creation time: terminated, and gone by the time the call returns.
    EXPECT_TRUE(provider.KillProcess(child.Pid(), record.CreationTime));
    EXPECT_TRUE(child.EndedBySigkill());
}

TEST(LiveProvider, FileHelpers)
{
    // Its own name: test runs of other builds on this machine use the same temporary folder.
    const std::string path =
        ::testing::TempDir() + "vt_file_helpers_" + std::to_string(getpid()) + ".bin";
    {
        std::ofstream file(path, std::ios::binary);
        file << std::string(4321, 'x');
    }
    EXPECT_EQ(GetFileSizeByName(path), 4321u);
    EXPECT_EQ(GetFileSizeByName("/nonexistent/vt.bin"), 0xFFFFFFFFu);
    EXPECT_EQ(GetFileDescription(path), "");  // no version block
    EXPECT_EQ(GetFileDescription("/nonexistent/vt.bin"), "");
    EXPECT_EQ(NormalizeImagePath("/usr/lib/x86_64-linux-gnu/libc.so.6"),
              "/usr/lib/x86_64-linux-gnu/libc.so.6");
    unlink(path.c_str());
}
