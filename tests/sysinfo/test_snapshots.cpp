// The process, module and driver snapshots and their ensure operations.
#include <gtest/gtest.h>

#include <limits>

#include "program/sysinfo/Snapshots.h"
#include "tests/support/FixtureAddresses.h"
#include "tests/support/RecordedPSAPI.h"

namespace {

// Gives each process its own main module base, derived from its pid: pid 10 gets 0x400000 + 10 *
// 0x1000 = 0x40a000. Parent and creation time go straight into the recorded properties. The
// returned record lets a caller change more of it, as ParentRules does when it takes away full
// access.
TRecordedProcess& Add(TRecordedPSAPI& provider, DWORD pid, const char* path, DWORD parent,
                      LONGLONG created)
{
    TRecordedProcess& process = provider.AddProcess(pid, path, 0x400000 + pid * 0x1000);
    process.Properties.ParentPid = parent;
    process.Properties.CreationTime = created;
    return process;
}

// Looks the record up through FindProcess and prints the pid if there is none. The reference
// points into the vector, so it is good only until the vector is cleared or rebuilt; callers must
// pass a pid that the list holds.
const TProcessInfo& ByPid(const std::vector<TProcessInfo>& processes, DWORD pid)
{
    const TProcessInfo* found = FindProcess(processes, pid);
    EXPECT_NE(found, nullptr) << pid;
    return *found;
}

}  // namespace

// A filled list is what tells EnsureProcesses that there is nothing to do, so the second call must
// not enumerate again. The names are recorded in reverse of the expected order.
TEST(ProcessSnapshot, EnsureEnumeratesOnceSkipsIdZeroAndSortsByName)
{
    TRecordedPSAPI provider;
    // Only the id is queued here, with no recorded process behind it; the build has to drop it and
    // not make a nameless record for it.
    provider.ProcessIds.push_back(0);
    Add(provider, 30, "/usr/bin/zsh", 0, 10);
    Add(provider, 20, "/usr/bin/Bash", 0, 10);
    Add(provider, 10, "/usr/sbin/apt", 0, 10);

    std::vector<TProcessInfo> processes;
    EnsureProcesses(provider, processes);
    EnsureProcesses(provider, processes);
    EXPECT_EQ(provider.Calls("EnumProcessIds"), 1);
    ASSERT_EQ(processes.size(), 3u);
    // The sort ignores case: by plain character codes "Bash" would come before "apt", since 'B' is
    // 0x42 and 'a' is 0x61.
    EXPECT_EQ(processes[0].Name, "apt");
    EXPECT_EQ(processes[1].Name, "Bash");
    EXPECT_EQ(processes[2].Name, "zsh");
    EXPECT_EQ(FindProcess(processes, 0), nullptr);
}

// An empty list means "not built yet", so a build that yields nothing is not remembered. Both
// causes are tried in turn, and two calls therefore give two enumerations.
TEST(ProcessSnapshot, FailedOrEmptyEnumerationLeavesTheListEmptyAndTriesAgain)
{
    TRecordedPSAPI provider;
    provider.EnumProcessesSucceeds = false;
    std::vector<TProcessInfo> processes;
    EnsureProcesses(provider, processes);
    EXPECT_TRUE(processes.empty());
    provider.EnumProcessesSucceeds = true;
    // This enumeration succeeds, but its single id is 0, which is skipped, so the result is as
    // empty as after the failure.
    provider.ProcessIds = {0};
    EnsureProcesses(provider, processes);
    EXPECT_TRUE(processes.empty());
    EXPECT_EQ(provider.Calls("EnumProcessIds"), 2);
}

// A module list lives inside its process record and is filled separately by EnsureModules.
// Clearing the process list thus drops the module lists too, and the rebuilt record starts without
// one.
TEST(ProcessSnapshot, RebuildKeepsNothingOfTheOldRecords)
{
    TRecordedPSAPI provider;
    Add(provider, 10, "/bin/a", 0, 1);
    std::vector<TProcessInfo> processes;
    EnsureProcesses(provider, processes);
    EnsureModules(provider, processes[0]);
    ASSERT_FALSE(processes[0].Modules.empty());
    processes.clear();  // what Refresh does
    EnsureProcesses(provider, processes);
    ASSERT_EQ(processes.size(), 1u);
    // Also shows that EnsureProcesses does not read modules itself; they stay empty until
    // EnsureModules is called for the record.
    EXPECT_TRUE(processes[0].Modules.empty());
    EXPECT_EQ(provider.Calls("EnumProcessIds"), 2);
}

TEST(ProcessSnapshot, ProcessThatEndsDuringTheBuildStillGetsARecord)
{
    TRecordedPSAPI provider;
    Add(provider, 10, "/bin/a", 0, 1);
    Add(provider, 11, "/bin/gone", 10, 2);
    provider.VanishAfter(11, 0);  // enumerated, then gone before its record is made
    std::vector<TProcessInfo> processes;
    EnsureProcesses(provider, processes);
    ASSERT_EQ(processes.size(), 2u);
    const TProcessInfo& gone = ByPid(processes, 11);
    EXPECT_FALSE(gone.HasName);
    // The placeholder text sits in Name itself, so a caller has to ask HasName to tell it from a
    // real name; testing for an empty string would not work.
    EXPECT_EQ(gone.Name, "<cannot get process image name>");
    // The recorded parent is 10, but the properties can no longer be read, so the parent falls
    // back to 0. A parent of 0 counts as valid, which is why ParentValid is still true.
    EXPECT_EQ(gone.ParentPid, 0u);
    EXPECT_TRUE(gone.ParentValid);
}

// Every process a user has is listed, however many there are.
TEST(ProcessSnapshot, MoreThanAThousandProcessesAreAllListed)
{
    TRecordedPSAPI provider;
    provider.ProcessIds.push_back(0);
    for (DWORD pid = 1; pid <= 2500; ++pid) Add(provider, pid, "/bin/sleep", 0, 1);
    std::vector<TProcessInfo> processes;
    EnsureProcesses(provider, processes);
    EXPECT_EQ(processes.size(), 2500u);
    EXPECT_NE(FindProcess(processes, 2500), nullptr);
}

// A parent that started later than its child is a reused id. Whether one that started in the
// same clock tick, with a later time below the tick, is the parent is the flavour's rule
// (ParentStartedFirst: accepted on Linux, whose times have a 10 ms resolution and hold a
// creation serial below the tick; refused on NT, whose times have 100 ns): the snapshot follows
// it.
TEST(ProcessSnapshot, ParentRules)
{
    constexpr LONGLONG kTick = 100000;  // 100 ns units
    TRecordedPSAPI provider;
    Add(provider, 1, "/sbin/init", 0, 100 * kTick);     // top level
    Add(provider, 2, "/bin/child", 1, 200 * kTick);     // parent started earlier
    Add(provider, 3, "/bin/orphan", 999, 200 * kTick);  // parent ended
    Add(provider, 4, "/bin/old", 5, 150 * kTick);       // parent id reused by a younger process
    Add(provider, 5, "/bin/young", 1, 300 * kTick + 7);
    Add(provider, 6, "/bin/sametick", 5, 300 * kTick + 3);  // created in the parent's tick
    Add(provider, 7, "/bin/closed", 1, 400 * kTick).FullAccess = false;  // no properties: parent 0
    std::vector<TProcessInfo> processes;
    EnsureProcesses(provider, processes);

    struct Case {
        DWORD pid;
        bool parentValid;
    } cases[] = {{1, true},  {2, true}, {3, false},
                 {4, false}, {5, true}, {6, ParentStartedFirst(300 * kTick + 7, 300 * kTick + 3)},
                 {7, true}};
    for (const Case& c : cases)
        EXPECT_EQ(ByPid(processes, c.pid).ParentValid, c.parentValid) << "pid " << c.pid;
    EXPECT_EQ(ByPid(processes, 7).ParentPid, 0u);
}

TEST(ProcessSnapshot, FindProcessGivesTheFirstRecordWithThePid)
{
    std::vector<TProcessInfo> processes = {TProcessInfo(4), TProcessInfo(8), TProcessInfo(8)};
    processes[1].Name = "first";
    EXPECT_EQ(FindProcess(processes, 8)->Name, "first");
    EXPECT_EQ(FindProcess(processes, 5), nullptr);

    // The parent rule finds a parent as FindProcess does: the first record of its pid.
    constexpr LONGLONG kTick = 100000;  // 100 ns units
    processes[0].CreationTime = 200 * kTick;
    processes[0].ParentPid = 8;
    processes[1].CreationTime = 100 * kTick;
    processes[2].CreationTime = 300 * kTick;
    ComputeParentsValid(processes);
    EXPECT_TRUE(processes[0].ParentValid);
    processes[1].CreationTime = 300 * kTick;
    processes[2].CreationTime = 100 * kTick;
    ComputeParentsValid(processes);
    EXPECT_FALSE(processes[0].ParentValid);
}

TEST(ModuleSnapshot, FirstModuleStaysFirstAndTheRestAreSortedByName)
{
    TRecordedPSAPI provider;
    provider.AddProcess(10, "/usr/bin/zzz", 0x400000);
    provider.AddModule(10, "/lib/libm.so.6", 0x7f003000);
    provider.AddModule(10, "/lib/LIBA.so", 0x7f001000);
    provider.AddModule(10, "/lib/libc.so.6", 0x7f002000);
    provider.AddProcess(11, "/usr/bin/one", 0x500000);
    provider.AddProcess(12, "/usr/bin/zz2", 0x600000);
    provider.AddModule(12, "/lib/liba.so", 0x7f001000);

    struct Case {
        DWORD pid;
        std::vector<const char*> names;
    } cases[] = {
        {10, {"zzz", "LIBA.so", "libc.so.6", "libm.so.6"}},
        {11, {"one"}},
        {12, {"zz2", "liba.so"}},
    };
    for (const Case& c : cases) {
        TProcessInfo process(c.pid);
        EnsureModules(provider, process);
        ASSERT_EQ(process.Modules.size(), c.names.size()) << c.pid;
        for (size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(process.Modules[i].Name, c.names[i]) << c.pid << " #" << i;
    }
}

// The placeholder does more than inform the user: it makes the list non-empty, and so the failed
// open counts as built and is not repeated on each call.
TEST(ModuleSnapshot, ProcessThatCannotBeOpenedHasOnePlaceholderEntry)
{
    TRecordedPSAPI provider;
    provider.AddProcess(1, "/sbin/init", 0x400000).FullAccess = false;
    TProcessInfo process(1);
    EnsureModules(provider, process);
    ASSERT_EQ(process.Modules.size(), 1u);
    const TModuleInfo& entry = process.Modules[0];
    EXPECT_FALSE(entry.HasName);
    EXPECT_EQ(entry.Name, "<cannot open process>");
    EXPECT_EQ(entry.FullName, "<cannot open process>");
    EXPECT_EQ(entry.BaseAddress, 0u);
    EXPECT_EQ(entry.ImageSize, 0u);

    // Once built, the list is kept.
    const int calls = provider.Calls("EnumModules");
    EnsureModules(provider, process);
    // Compared with the earlier count and not with a fixed number, since what matters is that the
    // second call adds no enumeration.
    EXPECT_EQ(provider.Calls("EnumModules"), calls);
}

// A process the system lets us open but that has no address space (a kernel thread) is not a
// refusal, and its placeholder says which it is where the flavour can tell; one that has gone
// between the list and its modules stands as the process that cannot be opened.
TEST(ModuleSnapshot, AProcessWithoutAnAddressSpaceIsToldApartFromARefusal)
{
    TRecordedPSAPI provider;
    provider.AddProcess(2, "kthreadd", 0).Modules.clear();
    provider.AddProcess(3, "/bin/gone", 0x400000).Gone = true;
    const struct {
        DWORD Pid;
        const char* Placeholder;
    } cases[] = {{2, ModuleListPlaceholder(ERROR_PARTIAL_COPY)}, {3, "<cannot open process>"}};
    for (const auto& c : cases) {
        TProcessInfo process(c.Pid);
        EnsureModules(provider, process);
        ASSERT_EQ(process.Modules.size(), 1u) << c.Pid;
        EXPECT_FALSE(process.Modules[0].HasName);
        EXPECT_EQ(process.Modules[0].FullName, c.Placeholder) << c.Pid;
    }
    EXPECT_NE(AnsiString(ModuleListPlaceholder(ERROR_ACCESS_DENIED)).find("cannot open"),
              AnsiString::npos);
}

// A record of a process that had gone when the snapshot was taken never shows the modules of a
// process that took its pid afterwards.
TEST(ModuleSnapshot, ARecordWhoseProcessHadGoneNeverListsTheModulesOfTheNextOwnerOfItsPid)
{
    TRecordedPSAPI provider;
    provider.AddProcess(4, "/bin/gone", 0x400000).Gone = true;
    TProcessInfo record(provider, 4);
    EXPECT_FALSE(record.HasName);

    TRecordedProcess& next = provider.AddProcess(4, "/usr/bin/newcomer", 0x500000);
    next.Gone = false;
    provider.AddModule(4, "/lib/libnewcomer.so", 0x7f000000);
    EnsureModules(provider, record);
    ASSERT_EQ(record.Modules.size(), 1u);
    EXPECT_FALSE(record.Modules[0].HasName);
    EXPECT_EQ(record.Modules[0].FullName, "<cannot open process>");
    EXPECT_EQ(record.Process, nullptr);
}

TEST(ModuleSnapshot, MoreThanAThousandModulesAreReadWithoutOverrun)
{
    TRecordedPSAPI provider;
    provider.AddProcess(3, "/usr/bin/big", 0x400000);
    for (DWORD_PTR i = 0; i < 1500; ++i)
        provider.AddModule(3, "/lib/m" + std::to_string(i) + ".so", 0x7f000000 + i * 0x10000);
    TProcessInfo process(3);
    EnsureModules(provider, process);
    ASSERT_EQ(process.Modules.size(), 1501u);
    EXPECT_EQ(process.Modules[0].Name, "big");
}

// The size derivation on bases at the top of the address space: each size is lowered to the room up
// to the next base, the highest to the top of the address space.
TEST(DriverSnapshot, SizesAreLoweredToTheRoomUpToTheNextBase)
{
    constexpr DWORD_PTR Top = std::numeric_limits<DWORD_PTR>::max();
    struct Case {
        const char* what;
        DWORD_PTR base, size, nextBase;  // nextBase 0: this is the highest driver
        DWORD_PTR expected;
    } cases[] = {
        {"file larger than the gap", KernelAddress(0xc0100000), 1200000, KernelAddress(0xc0200000),
         0x100000},
        {"file cannot be opened", KernelAddress(0xf0000000), 0xFFFFFFFF, KernelAddress(0xf0010000),
         0x10000},
        {"highest, file cannot be opened", Top - 0xFFFFF, 0xFFFFFFFF, 0, 0xFFFFF},
        {"fits below the next base", KernelAddress(0xc0000000), 0x5000, KernelAddress(0xc0100000),
         0x5000},
        {"no name: stays 0", KernelAddress(0xc0000000), 0, KernelAddress(0xc0100000), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TDriverInfo> drivers(c.nextBase ? 2 : 1);
        // The higher one first: the rule works on the base order, not the list order.
        if (c.nextBase) {
            drivers[0].ImageBase = c.nextBase;
            drivers[0].ImageSize = 0x1000;
        }
        TDriverInfo& driver = drivers.back();
        driver.ImageBase = c.base;
        driver.ImageSize = c.size;
        DeriveDriverSizes(drivers);
        EXPECT_EQ(drivers.back().ImageSize, c.expected);
    }
}

TEST(DriverSnapshot, EnsureSortsByNameAndKeepsTheSizesOfTheBaseOrder)
{
    TRecordedPSAPI provider;
    TRecordedDriver& kernel =
        provider.AddDriver(KernelAddress(0x81000000), "vmlinux", "/boot/vmlinuz");
    kernel.KernelSizeKnown = true;
    kernel.KernelSize = 0x2000000;
    TRecordedDriver& mod =
        provider.AddDriver(KernelAddress(0xc0000000), "ext4", "/lib/modules/ext4.ko");
    mod.KernelSizeKnown = true;
    mod.KernelSize = 0x90000;
    TRecordedDriver& nearby =
        provider.AddDriver(KernelAddress(0x81800000), "aaa", "/lib/modules/aaa.ko");
    nearby.KernelSizeKnown = true;
    nearby.KernelSize = 0x1000;
    provider.AddDriver(KernelAddress(0xc1000000), "hidden", "").NamesReadable = false;

    std::vector<TDriverInfo> drivers;
    EnsureDrivers(provider, drivers);
    EnsureDrivers(provider, drivers);
    EXPECT_EQ(provider.Calls("EnumDriverBases"), 1);
    ASSERT_EQ(drivers.size(), 4u);
    const char* names[] = {"<cannot get device driver name>", "aaa", "ext4", "vmlinux"};
    const DWORD_PTR sizes[] = {0, 0x1000, 0x90000, 0x800000};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(drivers[i].Name, names[i]);
        EXPECT_EQ(drivers[i].ImageSize, sizes[i]) << names[i];
    }
}

TEST(DriverSnapshot, FailedEnumerationLeavesTheListEmpty)
{
    TRecordedPSAPI provider;
    provider.AddDriver(KernelAddress(0x81000000), "vmlinux", "/boot/vmlinuz");
    provider.EnumDriversSucceeds = false;
    std::vector<TDriverInfo> drivers;
    EnsureDrivers(provider, drivers);
    EXPECT_TRUE(drivers.empty());
}
