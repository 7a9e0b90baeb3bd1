// The module list of a shell against pmap: its executable first, then every file it maps
// executable (libc and ld.so among them), each at the base and with the extent pmap shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "program/sysinfo/Snapshots.h"
#include "tests/live/LiveChild.h"
#include "tests/live/ProcScan.h"

namespace {

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

TEST(LiveModules, ShellModulesAsPmapShowsThem) {
    live::LiveChild shell({"/bin/sh", "-c", "sleep 60; :"});
    ASSERT_TRUE(shell.Ready());
    const DWORD pid = static_cast<DWORD>(shell.Pid());
    const std::string exe = live::LinkTarget("/proc/" + std::to_string(pid) + "/exe");

    TLocalPSAPI provider;
    TProcessInfo record(provider, pid);
    EnsureModules(provider, record);
    std::map<std::string, live::MappedFile> files;
    ASSERT_TRUE(live::PmapFiles(shell.Pid(), files));
    ASSERT_GE(record.Modules.size(), 3u);

    // The images: the executable first, the rest in name order.
    EXPECT_EQ(record.Modules[0].FullName, exe);
    EXPECT_EQ(record.Modules[0].Name, BaseName(exe));
    EXPECT_TRUE(std::is_sorted(record.Modules.begin() + 1, record.Modules.end(), NameLess));

    // Every file-backed module is one of pmap's files, at its base and with its extent; every
    // file that pmap shows mapped executable is a module.
    std::set<std::string> executableFiles, moduleFiles;
    for (const auto& [path, file] : files)
        if (file.Executable) executableFiles.insert(path);
    for (const TModuleInfo& module : record.Modules) {
        if (module.FullName.empty() || module.FullName[0] != '/') continue;  // [vdso]
        SCOPED_TRACE(module.FullName);
        moduleFiles.insert(module.FullName);
        const auto file = files.find(module.FullName);
        ASSERT_NE(file, files.end());
        EXPECT_EQ(module.BaseAddress, file->second.Base);
        EXPECT_EQ(module.ImageSize, file->second.End - file->second.Base);
    }
    EXPECT_EQ(moduleFiles, executableFiles);

    // The three images every dynamically linked shell has, each with its entry point inside.
    struct Expected {
        const char* what;
        std::function<bool(const std::string&)> matches;
    };
    const Expected expected[] = {
        {"the executable", [&](const std::string& path) { return path == exe; }},
        {"libc", [](const std::string& path) { return EndsWith(path, "/libc.so.6"); }},
        {"ld.so", [](const std::string& path) { return BaseName(path).rfind("ld-linux", 0) == 0; }},
    };
    for (const Expected& image : expected) {
        SCOPED_TRACE(image.what);
        const auto module = std::find_if(
            record.Modules.begin(), record.Modules.end(),
            [&](const TModuleInfo& m) { return image.matches(m.FullName); });
        ASSERT_NE(module, record.Modules.end());
        EXPECT_TRUE(module->HasName);
        EXPECT_GE(module->EntryPoint, module->BaseAddress);
        EXPECT_LT(module->EntryPoint, module->BaseAddress + module->ImageSize);
    }
}
