// Descriptions of packaged files are their packages' short descriptions, as dpkg gives them;
// a file that no package owns has none.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/live/DpkgQuery.h"
#include "tests/live/LiveChild.h"
#include "tests/live/RunCommand.h"
#include "tests/live/SnapshotSource.h"

namespace {

// A copy of sleep in a folder of its own, removed at the end.
class UnpackagedSleep {
public:
    UnpackagedSleep()
    {
        char folder[] = "/tmp/vt-live-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        path_ = folder_ + "/sleep-copy";
        std::string ignored;
        if (!live::RunCommand("cp /bin/sleep " + live::ShellQuote(path_), ignored)) path_.clear();
    }
    ~UnpackagedSleep()
    {
        if (!path_.empty()) unlink(path_.c_str());
        if (!folder_.empty()) rmdir(folder_.c_str());
    }
    const std::string& Path() const { return path_; }

private:
    std::string folder_;
    std::string path_;
};

}  // namespace

TEST(DpkgCrossCheck, ProcessImagesAreDescribedByTheirPackages)
{
    UnpackagedSleep copy;
    ASSERT_FALSE(copy.Path().empty());
    struct Case {
        const char* what;
        std::vector<std::string> argv;
        const char* package;  // nullptr: no package owns the image
    };
    const Case cases[] = {
        {"bash", {"/bin/bash", "-c", "sleep 60; :"}, "bash"},
        {"sleep, of coreutils", {"/bin/sleep", "60"}, "coreutils"},
        {"a copy of sleep that no package owns", {copy.Path(), "60"}, nullptr},
    };
    const auto sources = live::AllSources();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string expected;
        if (c.package) {
            ASSERT_TRUE(live::PackageSummary(c.package, expected));
        }
        live::LiveChild child(c.argv);
        ASSERT_TRUE(child.Ready());
        const uint32_t pid = static_cast<uint32_t>(child.Pid());

        for (const auto& source : sources) {
            SCOPED_TRACE(source->What());
            std::vector<live::ProcessRow> processes;
            ASSERT_TRUE(source->Processes(processes));
            const live::ProcessRow* process = live::FindRow(processes, pid);
            ASSERT_NE(process, nullptr);
            EXPECT_TRUE(process->HasName);
            EXPECT_EQ(process->Description, expected);
            std::vector<live::ModuleRow> modules;
            ASSERT_TRUE(source->Modules(pid, modules));
            EXPECT_EQ(modules[0].Description, expected);
        }
    }
}
