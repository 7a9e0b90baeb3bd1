// The snapshot tool's kernel commands against the real helper process behind its real socket,
// under a run folder of the test's own: the helper that runs is asked and left running, one held
// by another program is not taken, root starts one for the run and stops it, and an ordinary
// user without a helper is told what to do. Every JSON document is parsed back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/Device.h"
#include "program/kernel/DriverControl.h"
#include "program/sysinfo/LocalPSAPI.h"
#include "shared/KvoLinuxHelper.h"
#include "tests/support/AsUser.h"
#include "tests/support/KernelFixtures.h"
#include "tools/snapshot/SnapshotCommands.h"

namespace {

struct TCommandRun {
    int ExitCode = -1;
    std::string Out, Err;
};

TCommandRun RunCommand(const std::vector<AnsiString>& args,
                       const AnsiString& helper = VT_KVO_HELPER)
{
    TLocalPSAPI provider;
    std::ostringstream out, err;
    TCommandRun run;
    run.ExitCode = RunSnapshotCommand(provider, args, out, err, helper);
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

bool HelperAnswers()
{
    const HANDLE device = OpenDriverDevice(kDriverServiceName);
    if (device == INVALID_HANDLE_VALUE) return false;
    CloseHandle(device);
    return true;
}

class SnapshotKernel : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "the service manager and the helper need root";
        vlinux::SetRunRoot(Folder / "run");
    }
    void TearDown() override
    {
        if (Held != INVALID_HANDLE_VALUE) CloseHandle(Held);
        if (geteuid() != 0) return;
        RemoveDriverService(kDriverServiceName);
        vlinux::SetRunRoot(KVO_LINUX_RUN_ROOT);
    }
    // Starts the helper as the viewer does; the test keeps its device open while hold is set.
    void StartHelper(bool hold)
    {
        DWORD error = 0;
        InstallAndOpenDriver(kDriverServiceName, VT_KVO_HELPER, Held, error);
        ASSERT_NE(Held, INVALID_HANDLE_VALUE) << "helper not started, error " << error;
        if (!hold) {
            CloseHandle(Held);
            Held = INVALID_HANDLE_VALUE;
        }
    }

    TTempFolder Folder;
    HANDLE Held = INVALID_HANDLE_VALUE;
};

// The Handles tab's rows of our own process: a file opened here is among them, named by the
// helper, with its descriptor as a JSON number.
void ExpectOwnFileAmongHandles(const TCommandRun& run, int fd, const std::string& path)
{
    ASSERT_EQ(run.ExitCode, SnapshotDone) << run.Err;
    const nlohmann::json document = nlohmann::json::parse(run.Out);
    ASSERT_EQ(document.size(), 1u) << run.Out;
    bool found = false;
    for (const nlohmann::json& handle : document.at("handles")) {
        ASSERT_TRUE(handle.at("handle").is_number()) << handle;
        if (handle.at("handle") != fd) continue;
        found = true;
        EXPECT_EQ(handle.at("type"), "File");
        EXPECT_EQ(handle.at("name"), path);
    }
    EXPECT_TRUE(found) << "descriptor " << fd << " not listed";
}

// Opens a file in folder and asks for our own handles while it is open.
void ExpectAFileOpenedHereAmongOurHandles(const TTempFolder& folder)
{
    const std::string path = folder / "probe";
    WriteText(path, "x");
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ExpectOwnFileAmongHandles(RunCommand({"--json", "handles", IntToStr(getpid())}), fd, path);
    close(fd);
}

}  // namespace

TEST_F(SnapshotKernel, AHelperThatRunsIsAskedAndLeftRunning)
{
    StartHelper(false);
    ExpectAFileOpenedHereAmongOurHandles(Folder);

    // The text form: a header, then one row per descriptor.
    const TCommandRun text = RunCommand({"handles", IntToStr(getpid())});
    EXPECT_EQ(text.ExitCode, SnapshotDone) << text.Err;
    EXPECT_EQ(text.Out.rfind("handle\ttype\tname\n", 0), 0u) << text.Out;
    EXPECT_TRUE(HelperAnswers()) << "the helper that ran was stopped";
}

TEST_F(SnapshotKernel, ServicesAndInterruptsWithTheirOwningModules)
{
    StartHelper(false);
    const TCommandRun services = RunCommand({"services", "--json"});
    ASSERT_EQ(services.ExitCode, SnapshotDone) << services.Err;
    const nlohmann::json table = nlohmann::json::parse(services.Out).at("services");
    ASSERT_GT(table.size(), 300u);
    EXPECT_EQ(table[0].at("number"), 0);
    EXPECT_EQ(table[0].at("name"), "read");
    EXPECT_EQ(table[0].at("handler").get<std::string>().rfind("0x", 0), 0u);
    EXPECT_TRUE(table[0].at("stack").is_number());
    // The kernel image owns the read routine (shown as its file, or its release).
    EXPECT_FALSE(table[0].at("driver").get<std::string>().empty()) << table[0];

    const TCommandRun interrupts = RunCommand({"--json", "interrupts"});
    const nlohmann::json document = nlohmann::json::parse(interrupts.Out);
    struct stat core;
    if (stat("/proc/kcore", &core) != 0) {
        // Without the kernel's core the table cannot be read: said so, with its own exit code.
        EXPECT_EQ(interrupts.ExitCode, SnapshotTableUnavailable);
        EXPECT_TRUE(document.at("interrupts").empty());
        EXPECT_EQ(document.at("error"),
                  "the kernel offers no /proc/kcore to read the interrupt table from");
        EXPECT_EQ(interrupts.Err,
                  "vantorel-snapshot: the kernel offers no /proc/kcore to read "
                  "the interrupt table from\n");
        return;
    }
    if (interrupts.ExitCode == SnapshotTableUnavailable) {
        EXPECT_FALSE(document.at("error").get<std::string>().empty());
        return;
    }
    ASSERT_EQ(interrupts.ExitCode, SnapshotDone) << interrupts.Err;
    const nlohmann::json& gates = document.at("interrupts");
    ASSERT_EQ(gates.size(), 256u);
    EXPECT_EQ(gates[14].at("vector"), 14);
    EXPECT_EQ(gates[14].at("name"), "Page fault");
    EXPECT_EQ(gates[14].at("type"), "IntG64");
}

TEST_F(SnapshotKernel, AHelperHeldByAnotherProgramIsNotTaken)
{
    StartHelper(true);
    for (const char* command : {"interrupts", "services"}) {
        const TCommandRun run = RunCommand({"--json", command});
        EXPECT_EQ(run.ExitCode, SnapshotNoHelper) << command;
        EXPECT_EQ(run.Out, "") << command;
        EXPECT_NE(run.Err.find("serves another program"), std::string::npos) << run.Err;
    }
}

TEST_F(SnapshotKernel, RootStartsAHelperForTheRunAndStopsIt)
{
    ASSERT_FALSE(HelperAnswers());
    ExpectAFileOpenedHereAmongOurHandles(Folder);
    EXPECT_FALSE(HelperAnswers()) << "the helper started for the run still runs";

    const TCommandRun missing = RunCommand({"services"}, (Folder / "no-such-helper").c_str());
    EXPECT_EQ(missing.ExitCode, SnapshotNoHelper);
    EXPECT_EQ(missing.Out, "");
    EXPECT_EQ(missing.Err.rfind("vantorel-snapshot: \"services\" needs the helper: the helper ", 0),
              0u)
        << missing.Err;
    EXPECT_NE(missing.Err.find("did not start"), std::string::npos) << missing.Err;
}

TEST_F(SnapshotKernel, AnOrdinaryUserWithoutAHelperIsToldThatItNeedsRoot)
{
    // The run folder must be reachable for the user to find no helper there (not a refusal).
    MakeFolders(Folder / "run");
    chmod(Folder.Path().c_str(), 0755);
    EXPECT_EQ(
        AsUser(kNobodyUid,
               [] {
                   const TCommandRun run = RunCommand({"--json", "handles", IntToStr(getpid())});
                   const bool told = run.Err ==
                                     "vantorel-snapshot: \"handles\" needs the helper: no "
                                     "helper runs, and starting one needs root (run "
                                     "vantorel-snapshot with sudo)\n";
                   return run.ExitCode == SnapshotNoHelper && run.Out.empty() && told ? 0 : 1;
               }),
        0);
}
