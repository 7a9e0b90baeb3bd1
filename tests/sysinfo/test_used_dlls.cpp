// The used-DLL index: one entry per file (path without regard to case), its users in process
// order, and the load address of each user.
#include <gtest/gtest.h>

#include "program/sysinfo/UsedDLLs.h"
#include "tests/support/RecordedPSAPI.h"

namespace {

struct UsedDLLsTest : ::testing::Test {
    TRecordedPSAPI provider;
    std::vector<TProcessInfo> processes;
    std::vector<TLoadedDLL> dlls;

    const TLoadedDLL* Entry(const char* fullName) const
    {
        for (const TLoadedDLL& dll : dlls)
            if (dll.FullName == fullName) return &dll;
        return nullptr;
    }
    std::vector<DWORD> UserPids(const TLoadedDLL& dll) const
    {
        std::vector<DWORD> pids;
        for (const TDLLProcess& user : dll.Users)
            pids.push_back(processes[static_cast<size_t>(user.ProcessIndex)].Pid);
        return pids;
    }
};

}  // namespace

TEST_F(UsedDLLsTest, OneEntryPerFileWithItsUsersInProcessOrder)
{
    // Processes sort as a, b, c; the first user found names and describes the entry.
    provider.AddProcess(30, "/usr/bin/c", 0x400000);
    provider.AddModule(30, "/lib/libc.so.6", 0x7f300000);
    provider.AddProcess(10, "/usr/bin/a", 0x400000);
    provider.AddModule(10, "/lib/LIBC.so.6", 0x7f100000);
    provider.AddProcess(20, "/usr/bin/b", 0x400000);
    provider.AddModule(20, "/lib/libc.so.6", 0x7f200000);

    EnsureUsedDLLs(provider, processes, dlls);
    ASSERT_EQ(dlls.size(), 1u);
    const TLoadedDLL& libc = dlls[0];
    EXPECT_EQ(libc.FullName, "/lib/LIBC.so.6");
    EXPECT_EQ(libc.Name, "LIBC.so.6");
    EXPECT_EQ(UserPids(libc), (std::vector<DWORD>{10, 20, 30}));
    for (const TDLLProcess& user : libc.Users) {
        EXPECT_TRUE(user.HasName);
        EXPECT_EQ(user.Name, processes[static_cast<size_t>(user.ProcessIndex)].Name);
        EXPECT_EQ(user.FullName, processes[static_cast<size_t>(user.ProcessIndex)].FullName);
    }
    // The ASCII case difference is folded by both the key and the address lookup.
    EXPECT_EQ(GetLoadAddress(libc, processes, 0), 0x7f100000u);
    EXPECT_EQ(GetLoadAddress(libc, processes, 1), 0x7f200000u);
    EXPECT_EQ(GetLoadAddress(libc, processes, 2), 0x7f300000u);

    const int enumerations = provider.Calls("EnumProcessIds");
    EnsureUsedDLLs(provider, processes, dlls);
    EXPECT_EQ(provider.Calls("EnumProcessIds"), enumerations);
}

TEST_F(UsedDLLsTest, SameNameInTwoDirectoriesGivesTwoNeighbouringEntries)
{
    provider.AddProcess(1, "/usr/bin/a", 0x400000);
    provider.AddModule(1, "/opt/x/libz.so", 0x7f100000);
    provider.AddModule(1, "/lib/libb.so", 0x7f200000);
    provider.AddModule(1, "/usr/lib/libz.so", 0x7f300000);
    EnsureUsedDLLs(provider, processes, dlls);
    ASSERT_EQ(dlls.size(), 3u);
    EXPECT_EQ(dlls[0].Name, "libb.so");
    EXPECT_EQ(dlls[1].Name, "libz.so");
    EXPECT_EQ(dlls[2].Name, "libz.so");
    EXPECT_NE(dlls[1].FullName, dlls[2].FullName);
}

TEST_F(UsedDLLsTest, MainExecutablesAndUnnamedModulesAreNotIndexedThroughTheirProcess)
{
    // b's main executable is loaded by a as a further module: only that use is indexed.
    provider.AddProcess(1, "/usr/bin/a", 0x400000);
    provider.AddModule(1, "/usr/bin/b", 0x7f100000);
    provider.AddModule(1, "/lib/secret.so", 0x7f200000).NamesReadable = false;
    provider.AddProcess(2, "/usr/bin/b", 0x400000);
    // A process whose image name cannot be read contributes nothing.
    provider.AddProcess(3, "/usr/bin/hidden", 0x400000).Modules[0].NamesReadable = false;
    provider.AddModule(3, "/lib/libonly3.so", 0x7f300000);

    EnsureUsedDLLs(provider, processes, dlls);
    ASSERT_EQ(dlls.size(), 1u);
    EXPECT_EQ(dlls[0].FullName, "/usr/bin/b");
    EXPECT_EQ(UserPids(dlls[0]), (std::vector<DWORD>{1}));
    // Every process's module list was built on the way, also the unnamed one's.
    for (const TProcessInfo& process : processes)
        EXPECT_FALSE(process.Modules.empty()) << process.Pid;
}

TEST_F(UsedDLLsTest, TwiceInOneProcessGivesTwoUsers)
{
    provider.AddProcess(1, "/usr/bin/a", 0x400000);
    provider.AddModule(1, "/lib/libdup.so", 0x7f100000);
    provider.AddModule(1, "/lib/libdup.so", 0x7f200000);
    EnsureUsedDLLs(provider, processes, dlls);
    ASSERT_EQ(dlls.size(), 1u);
    EXPECT_EQ(UserPids(dlls[0]), (std::vector<DWORD>{1, 1}));
}

TEST_F(UsedDLLsTest, NothingIndexableLeavesTheIndexEmptyAndItIsBuiltAgain)
{
    provider.AddProcess(1, "/usr/bin/static", 0x400000);
    EnsureUsedDLLs(provider, processes, dlls);
    EXPECT_TRUE(dlls.empty());
    EnsureUsedDLLs(provider, processes, dlls);
    EXPECT_TRUE(dlls.empty());
}

// The address lookup folds a to z only, as the C library's compare does in the C locale.
// A record opens its process once: the process snapshot names it through that open, and the
// module pass of the index reads through the same one.
TEST_F(UsedDLLsTest, EachProcessIsOpenedOnceForItsRecordAndItsModules)
{
    for (DWORD pid : {10u, 20u, 30u}) {
        provider.AddProcess(pid, "/usr/bin/app" + std::to_string(pid), 0x400000);
        provider.AddModule(pid, "/lib/libc.so.6", 0x7f000000);
    }
    provider.Processes[30].FullAccess = false;  // named by nothing, opened all the same

    BuildUsedDLLs(provider, processes, dlls);
    EXPECT_EQ(provider.Calls("OpenProcessObject"), 3);
    EXPECT_EQ(provider.Calls("GetProcessImageNames"), 3);
    EXPECT_EQ(provider.Calls("EnumModules"), 3);
    ASSERT_EQ(dlls.size(), 1u);
    EXPECT_EQ(UserPids(dlls[0]), (std::vector<DWORD>{10, 20}));
}

TEST(GetLoadAddress, ComparesPathsIgnoringTheCaseOfAToZOnly)
{
    std::vector<TProcessInfo> processes(1);
    TModuleInfo module;
    module.FullName = "/opt/Caf\xC3\xA9/lib.so";
    module.BaseAddress = 0x7f123000;
    processes[0].Modules.push_back(module);

    struct Case {
        const char* dllPath;
        DWORD_PTR expected;
    } cases[] = {
        {"/opt/Caf\xC3\xA9/lib.so", 0x7f123000},
        {"/OPT/cAF\xC3\xA9/LIB.SO", 0x7f123000},
        {"/opt/Caf\xC3\x89/lib.so", 0},  // the case of a letter outside a to z differs
        {"/opt/Caf\xC3\xA9/lib.s", 0},
    };
    for (const Case& c : cases) {
        TLoadedDLL dll;
        dll.FullName = c.dllPath;
        TDLLProcess user;
        user.ProcessIndex = 0;
        dll.Users.push_back(user);
        EXPECT_EQ(GetLoadAddress(dll, processes, 0), c.expected) << c.dllPath;
    }
}
