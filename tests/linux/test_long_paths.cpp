// Paths of up to 4,096 bytes reach every list whole: the module list, the used-DLL index and the
// image path of a process. Two libraries whose paths share their first 300 bytes stay two.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/ProcRoot.h"
#include "platform/linux/ProcessObject.h"
#include "program/sysinfo/Snapshots.h"
#include "program/sysinfo/UsedDLLs.h"
#include "tests/linux/ImageFiles.h"

namespace {

// A path of length bytes that begins with the shared 300-byte stem and ends in name.
std::string LongPath(size_t length, const std::string& name)
{
    // 5 bytes of "/opt/" and 295 more make the stem of 300.
    std::string path = "/opt/" + std::string(295, 's');
    while (path.size() + 1 + name.size() < length) path += "/" + std::string(200, 'd');
    // The loop adds 201 bytes at a time and may overshoot; this cuts back to leave room for the
    // slash and name. For 4000 and "tool" it stops at 4119, is cut to 3995, and "/tool" makes
    // 4000.
    path.resize(length - 1 - name.size(), 'd');
    return path + "/" + name;
}

// One executable page of a file, since a path without an executable mapping does not count as a
// module.
std::string MapsLine(uint64_t base, const std::string& path)
{
    char range[64];
    std::snprintf(range, sizeof range, "%08llx-%08llx r-xp 00000000 08:01 7 ",
                  static_cast<unsigned long long>(base),
                  static_cast<unsigned long long>(base + 0x1000));
    return range + path + "\n";
}

TEST(LongPaths, TwoLibrariesThatDifferLateAreTwoEntriesWithTheirWholePaths)
{
    char pattern[] = "/tmp/vt-longpaths-XXXXXX";
    const std::string root = mkdtemp(pattern);
    WriteFile(root + "/stat", "cpu 1\nbtime 1700000000\n");
    const std::string tool = LongPath(4000, "tool");
    const std::string first = LongPath(4090, "liba.so");
    const std::string second = LongPath(4090, "libb.so");
    ASSERT_EQ(first.substr(0, 300), second.substr(0, 300));
    // Two processes with the same maps, so each library has two users to be counted.
    for (DWORD pid : {10u, 11u}) {
        const std::string dir = root + "/" + std::to_string(pid);
        mkdir(dir.c_str(), 0755);
        WriteFile(dir + "/stat",
                  std::to_string(pid) + " (tool) S 1 0 0 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 7 0 0\n");
        WriteFile(dir + "/status", "Name:\ttool\nPPid:\t1\nUid:\t0\t0\t0\t0\n");
        WriteFile(dir + "/cmdline", "tool");
        WriteFile(dir + "/environ", "");
        WriteFile(dir + "/maps", MapsLine(0x400000, tool) + MapsLine(0x500000, first) +
                                     MapsLine(0x600000, second));
        // The target does not exist; the link's text is all that is needed.
        ASSERT_EQ(symlink(tool.c_str(), (dir + "/exe").c_str()), 0);
    }
    // Redirects the whole layer to the made-up folder. The setting is shared by the program's
    // tests, so it is put back to /proc below.
    vlinux::SetProcRoot(root);

    TLocalPSAPI provider;
    std::vector<TProcessInfo> processes;
    std::vector<TLoadedDLL> dlls;
    EnsureUsedDLLs(provider, processes, dlls);
    ASSERT_EQ(processes.size(), 2u);
    EXPECT_EQ(processes[0].FullName, tool);
    // The executable first, then the two libraries by address.
    ASSERT_EQ(processes[0].Modules.size(), 3u);
    EXPECT_EQ(processes[0].Modules[1].FullName, first);
    EXPECT_EQ(processes[0].Modules[2].FullName, second);

    std::vector<std::string> paths;
    for (const TLoadedDLL& dll : dlls) {
        paths.push_back(dll.FullName);
        EXPECT_EQ(dll.Users.size(), 2u) << dll.Name;
    }
    // The executable is not in the index, and the libraries were not merged into one entry.
    EXPECT_EQ(paths, (std::vector<std::string>{first, second}));

    vlinux::SetProcRoot("/proc");
    ASSERT_EQ(std::system(("rm -rf '" + root + "'").c_str()), 0);
}

}  // namespace
