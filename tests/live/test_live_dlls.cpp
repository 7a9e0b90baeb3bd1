// The used-DLL index against the maps of every process: libc's entry has exactly the processes
// that map it, at the address where each maps it, and the description of libc's package.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "tests/live/DpkgQuery.h"
#include "tests/live/LiveChild.h"
#include "tests/live/ProcScan.h"
#include "tests/live/SnapshotSource.h"

namespace {

// The same process in both scans, and mapping the library (or not) the same way in both.
bool Unchanged(const live::ScannedProcess& a, const live::ScannedProcess& b)
{
    return a.StartTime == b.StartTime && a.MapsRead && b.MapsRead &&
           a.LibraryPath == b.LibraryPath && a.LibraryBase == b.LibraryBase;
}

}  // namespace

TEST(UsedDLLCrossCheck, LibcIsUsedByEveryProcessThatMapsIt)
{
    live::LiveChild shell({"/bin/sh", "-c", "sleep 60; :"});
    ASSERT_TRUE(shell.Ready());

    for (const auto& source : live::AllSources()) {
        SCOPED_TRACE(source->What());
        const auto before = live::ScanLibraryUsers("libc.so.6");
        std::vector<live::DLLRow> dlls;
        ASSERT_TRUE(source->DLLs(dlls));
        const auto after = live::ScanLibraryUsers("libc.so.6");

        // Each libc file the index knows, by its path without regard to case.
        std::map<AnsiString, const live::DLLRow*> libcs;
        for (const live::DLLRow& dll : dlls)
            if (dll.Name == "libc.so.6") libcs[AnsiLowerCase(dll.FullName)] = &dll;
        ASSERT_FALSE(libcs.empty());

        int users = 0;
        for (const auto& [pid, seen] : before) {
            const auto later = after.find(pid);
            if (later == after.end() || !Unchanged(seen, later->second)) continue;
            SCOPED_TRACE("pid " + std::to_string(pid) + " maps \"" + seen.LibraryPath + "\"");
            // Where the index has this process among the users of a libc.
            std::set<AnsiString> usedAs;
            for (const auto& [path, dll] : libcs) {
                for (const live::DLLUser& user : dll->Users) {
                    if (user.Pid != static_cast<uint32_t>(pid)) continue;
                    usedAs.insert(path);
                    if (user.HasLoadAddress) {
                        EXPECT_EQ(user.LoadAddress, seen.LibraryBase);
                    }
                }
            }
            const std::string exe = live::LinkTarget("/proc/" + std::to_string(pid) + "/exe");
            if (seen.LibraryPath.empty() || exe == seen.LibraryPath) {
                EXPECT_TRUE(usedAs.empty());  // the executable itself is never indexed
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
}
