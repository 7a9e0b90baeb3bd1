// The module list of a shell against pmap: its executable first, then every file it maps
// executable (libc and ld.so among them), each at the base and with the extent pmap shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "program/sysinfo/NamedObject.h"
#include "tests/live/LiveChild.h"
#include "tests/live/ProcScan.h"
#include "tests/live/SnapshotSource.h"

namespace {

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string BaseName(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

TEST(PmapCrossCheck, ShellModulesAsPmapShowsThem)
{
    live::LiveChild shell({"/bin/sh", "-c", "sleep 60; :"});
    ASSERT_TRUE(shell.Ready());
    const uint32_t pid = static_cast<uint32_t>(shell.Pid());
    const std::string exe = live::LinkTarget("/proc/" + std::to_string(pid) + "/exe");
    std::map<std::string, live::MappedFile> files;
    ASSERT_TRUE(live::PmapFiles(shell.Pid(), files));
    std::set<std::string> executableFiles;
    for (const auto& [path, file] : files)
        if (file.Executable) executableFiles.insert(path);

    // The three images every dynamically linked shell has.
    struct Expected {
        const char* what;
        std::function<bool(const std::string&)> matches;
    };
    const Expected expected[] = {
        {"the executable", [&](const std::string& path) { return path == exe; }},
        {"libc", [](const std::string& path) { return EndsWith(path, "/libc.so.6"); }},
        {"ld.so", [](const std::string& path) { return BaseName(path).rfind("ld-linux", 0) == 0; }},
    };

    for (const auto& source : live::AllSources()) {
        SCOPED_TRACE(source->What());
        std::vector<live::ModuleRow> modules;
        ASSERT_TRUE(source->Modules(pid, modules));
        ASSERT_GE(modules.size(), 3u);

        // The executable first, the rest in name order.
        EXPECT_EQ(modules[0].FullName, exe);
        EXPECT_EQ(modules[0].Name, BaseName(exe));
        EXPECT_TRUE(std::is_sorted(modules.begin() + 1, modules.end(),
                                   [](const live::ModuleRow& a, const live::ModuleRow& b) {
                                       TBaseNamedObject x, y;
                                       x.Name = a.Name;
                                       y.Name = b.Name;
                                       return NameLess(x, y);
                                   }));

        // Every file-backed module is one of pmap's files, at its base and with its extent;
        // every file that pmap shows mapped executable is a module.
        std::set<std::string> moduleFiles;
        for (const live::ModuleRow& module : modules) {
            if (module.FullName.empty() || module.FullName[0] != '/') continue;  // [vdso]
            SCOPED_TRACE(module.FullName);
            moduleFiles.insert(module.FullName);
            const auto file = files.find(module.FullName);
            ASSERT_NE(file, files.end());
            EXPECT_EQ(module.Base, file->second.Base);
            EXPECT_EQ(module.Size, file->second.End - file->second.Base);
        }
        EXPECT_EQ(moduleFiles, executableFiles);

        for (const Expected& image : expected) {
            SCOPED_TRACE(image.what);
            const auto module =
                std::find_if(modules.begin(), modules.end(),
                             [&](const live::ModuleRow& m) { return image.matches(m.FullName); });
            ASSERT_NE(module, modules.end());
            EXPECT_GE(module->EntryPoint, module->Base);
            EXPECT_LT(module->EntryPoint, module->Base + module->Size);
        }
    }
}
