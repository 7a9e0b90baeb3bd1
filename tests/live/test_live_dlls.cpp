// The used-DLL index against the maps of every process: libc's entry has exactly the processes
// that map it, at the address where each maps it, and the description of libc's package.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/SysUtils.h"
#include "program/sysinfo/UsedDLLs.h"
#include "tests/live/DpkgQuery.h"
#include "tests/live/LiveChild.h"
#include "tests/live/ProcScan.h"

namespace {

// The same process in both scans, and mapping the library (or not) the same way in both.
bool Unchanged(const live::ScannedProcess& a, const live::ScannedProcess& b) {
    return a.StartTime == b.StartTime && a.MapsRead && b.MapsRead &&
           a.LibraryPath == b.LibraryPath && a.LibraryBase == b.LibraryBase;
}

}  // namespace

TEST(LiveUsedDLLs, LibcIsUsedByEveryProcessThatMapsIt) {
    live::LiveChild shell({"/bin/sh", "-c", "sleep 60; :"});
    ASSERT_TRUE(shell.Ready());

    const auto before = live::ScanLibraryUsers("libc.so.6");
    TLocalPSAPI provider;
    std::vector<TProcessInfo> processes;
    std::vector<TLoadedDLL> dlls;
    BuildUsedDLLs(provider, processes, dlls);
    const auto after = live::ScanLibraryUsers("libc.so.6");

    // Each libc file the index knows (by its path without regard to case): the pid of each
    // user, with its position among the users.
    std::map<AnsiString, const TLoadedDLL*> libcs;
    for (const TLoadedDLL& dll : dlls)
        if (dll.Name == "libc.so.6") libcs[AnsiLowerCase(dll.FullName)] = &dll;
    ASSERT_FALSE(libcs.empty());

    int users = 0;
    for (const auto& [pid, seen] : before) {
        const auto later = after.find(pid);
        if (later == after.end() || !Unchanged(seen, later->second)) continue;
        SCOPED_TRACE("pid " + std::to_string(pid) + " maps \"" + seen.LibraryPath + "\"");
        const TProcessInfo* record = FindProcess(processes, static_cast<DWORD>(pid));
        if (record == nullptr) {
            ADD_FAILURE() << "missing from the snapshot";
            continue;
        }
        // Where the index has this process among the users of a libc.
        std::set<AnsiString> usedAs;
        for (const auto& [path, dll] : libcs) {
            for (size_t u = 0; u < dll->Users.size(); ++u) {
                if (processes[dll->Users[u].ProcessIndex].Pid != static_cast<DWORD>(pid))
                    continue;
                usedAs.insert(path);
                EXPECT_EQ(GetLoadAddress(*dll, processes, static_cast<int>(u)),
                          seen.LibraryBase);
                EXPECT_EQ(dll->Users[u].Name, record->Name);
            }
        }
        if (seen.LibraryPath.empty() || record->Modules.empty() ||
            record->Modules[0].FullName == seen.LibraryPath) {
            EXPECT_TRUE(usedAs.empty());  // module 0, the executable, is never indexed
        } else {
            EXPECT_EQ(usedAs, std::set<AnsiString>{AnsiLowerCase(seen.LibraryPath)});
            ++users;
        }
    }
    EXPECT_GE(users, 2);  // this test and its shell at least

    // libc's description is its package's.
    for (const auto& [path, dll] : libcs) {
        SCOPED_TRACE(dll->FullName);
        std::string package, summary;
        ASSERT_TRUE(live::OwningPackage(dll->FullName, package));
        ASSERT_TRUE(live::PackageSummary(package, summary));
        EXPECT_EQ(dll->Description, summary);
    }
}
