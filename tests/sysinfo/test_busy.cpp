// Every snapshot is taken inside a busy scope, so that the application's hourglass shows while
// the provider is asked; and every scope it opens is closed again, also when the provider fails.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/rtl/BusyScope.h"
#include "program/sysinfo/Snapshots.h"
#include "program/sysinfo/UsedDLLs.h"
#include "tests/support/FixtureAddresses.h"
#include "tests/support/RecordedPSAPI.h"

namespace {

// Shared between the busy hook, which changes them, and the provider, which notes Depth at each
// enumeration. Depth goes back down when a scope closes; Entered only grows until the next case
// resets it.
int Depth = 0;
int Entered = 0;

// Remembers how deep in busy scopes each enumeration of the provider ran.
class TDepthRecordingPSAPI : public TRecordedPSAPI {
public:
    std::vector<int> DepthsSeen;
    bool EnumProcessIds(DWORD* ids, int capacity, DWORD& count) override
    {
        // Noted before forwarding, so an enumeration that is set to fail leaves its depth behind
        // as well.
        DepthsSeen.push_back(Depth);
        return TRecordedPSAPI::EnumProcessIds(ids, capacity, count);
    }
    bool EnumModules(TProcessObject& process, HMODULE* modules, int capacity, DWORD& count) override
    {
        DepthsSeen.push_back(Depth);
        return TRecordedPSAPI::EnumModules(process, modules, capacity, count);
    }
    bool EnumDriverBases(LPVOID* bases, int capacity, DWORD& count) override
    {
        DepthsSeen.push_back(Depth);
        return TRecordedPSAPI::EnumDriverBases(bases, capacity, count);
    }
};

// Take gets the provider as its base class, and the virtual calls still reach the depth-recording
// overrides. ProviderFails makes the process and driver enumerations fail, but not the module one.
struct SnapshotCase {
    const char* Name;
    bool ProviderFails;
    std::function<void(TLocalPSAPI&)> Take;
};

TEST(BusySnapshots, EverySnapshotAsksTheProviderInsideABalancedBusyScope)
{
    const std::vector<SnapshotCase> cases = {
        {"processes", false,
         [](TLocalPSAPI& p) {
             std::vector<TProcessInfo> processes;
             EnsureProcesses(p, processes);
         }},
        {"processes, enumeration fails", true,
         [](TLocalPSAPI& p) {
             std::vector<TProcessInfo> processes;
             EnsureProcesses(p, processes);
         }},
        {"modules", false,
         [](TLocalPSAPI& p) {
             std::vector<TModuleInfo> modules;
             // Held in a local because GetModuleList gets only the raw pointer. Opening is not an
             // enumeration, so its depth is not recorded.
             const TProcessObjectRef process = p.OpenProcessObject(10);
             p.GetModuleList(modules, process.get());
         }},
        {"drivers", false,
         [](TLocalPSAPI& p) {
             std::vector<TDriverInfo> drivers;
             EnsureDrivers(p, drivers);
         }},
        {"drivers, enumeration fails", true,
         [](TLocalPSAPI& p) {
             std::vector<TDriverInfo> drivers;
             EnsureDrivers(p, drivers);
         }},
        {"used DLLs", false,
         [](TLocalPSAPI& p) {
             std::vector<TProcessInfo> processes;
             std::vector<TLoadedDLL> dlls;
             EnsureUsedDLLs(p, processes, dlls);
         }},
    };
    // Installing returns the hook that was there before, which is kept so that it can be put back
    // after the cases.
    const TBusyHook previous = InstallBusyHook({[] {
                                                    ++Depth;
                                                    ++Entered;
                                                },
                                                [] { --Depth; }});
    for (const SnapshotCase& c : cases) {
        // A new provider for each case, so depths seen in one cannot satisfy the checks of the
        // next.
        TDepthRecordingPSAPI provider;
        provider.AddProcess(10, "/usr/bin/bash", 0x400000);
        provider.AddModule(10, "/lib/libc.so.6", 0x7f100000);
        // On 64-bit this base becomes 0xffffffff81000000 through sign extension.
        provider.AddDriver(KernelAddress(0x81000000), "vmlinux", "/boot/vmlinuz");
        provider.EnumProcessesSucceeds = !c.ProviderFails;
        provider.EnumDriversSucceeds = !c.ProviderFails;
        Depth = Entered = 0;

        c.Take(provider);

        // A final depth of 0 would also hold if no scope had been opened, so the entry count is
        // checked as well.
        EXPECT_GE(Entered, 1) << c.Name;
        EXPECT_EQ(Depth, 0) << c.Name;
        // Without this the loop below would pass on an empty list, when the provider had not been
        // asked at all.
        ASSERT_FALSE(provider.DepthsSeen.empty()) << c.Name;
        // At least 1 rather than exactly 1, because nested scopes are allowed.
        for (int depth : provider.DepthsSeen) EXPECT_GE(depth, 1) << c.Name;
    }
    InstallBusyHook(previous);
}

}  // namespace
