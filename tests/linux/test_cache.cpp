// What the Linux layer keeps between calls, and when it must not: the stat identity a process
// is opened with, the image lists a handle reads (never across a reused pid or an exec), and
// the file descriptions kept while a file stays the same.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/linux/DpkgIndex.h"
#include "platform/linux/ProcRoot.h"
#include "platform/linux/ProcessIdentity.h"
#include "platform/linux/ProcessObject.h"
#include "platform/linux/VersionInfoSource.h"
#include "tests/linux/ImageFiles.h"

namespace {

using vlinux::MemoryAccess;

// A stat line as the kernel writes it: fields 3 to 52, with the ones the identity reads given.
struct StatFields {
    uint64_t StartTime = 4242;
    // The code lies in the image that a fixture maps at its base (which Run adds).
    uint64_t StartCode = 0x1000, EndCode = 0x1800, StartStack = 0x7ffd0000f000;
    uint64_t ArgStart = 0x7ffd0000f800, EnvStart = 0x7ffd0000f900;
};

std::string StatLine(unsigned pid, const std::string& comm, const StatFields& f)
{
    std::vector<std::string> fields(53, "0");
    fields[3] = "S";
    fields[4] = "1";
    fields[8] = "-1";
    fields[18] = "20";
    fields[22] = std::to_string(f.StartTime);
    fields[26] = std::to_string(f.StartCode);
    fields[27] = std::to_string(f.EndCode);
    fields[28] = std::to_string(f.StartStack);
    fields[48] = std::to_string(f.ArgStart);
    fields[49] = std::to_string(f.ArgStart + 0x20);
    fields[50] = std::to_string(f.EnvStart);
    fields[51] = std::to_string(f.EnvStart + 0x40);
    std::string line = std::to_string(pid) + " (" + comm + ")";
    for (size_t i = 3; i < fields.size(); ++i) line += " " + fields[i];
    return line + "\n";
}

TEST(ProcessIdentity, ReadsStartTimeImageAndMemoryAccessFromStat)
{
    StatFields denied;
    denied.StartCode = denied.EndCode = 1;
    denied.StartStack = 0;
    StatFields none;
    none.StartCode = none.EndCode = none.StartStack = 0;
    const struct {
        const char* what;
        std::string line;
        MemoryAccess memory;
    } cases[] = {
        {"readable", StatLine(70, "app", StatFields{}), MemoryAccess::Granted},
        {"a command with ') ' in it", StatLine(70, "a) S 1 (b", StatFields{}),
         MemoryAccess::Granted},
        {"hidden from us", StatLine(70, "app", denied), MemoryAccess::Denied},
        {"no address space", StatLine(2, "kthreadd", none), MemoryAccess::NoAddressSpace},
        {"an old format that ends at 24",
         "70 (app) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 4242 0 0\n", MemoryAccess::Unknown},
    };
    for (const auto& c : cases) {
        vlinux::ProcessIdentity identity;
        ASSERT_TRUE(vlinux::ParseProcessIdentity(c.line, identity)) << c.what;
        EXPECT_EQ(identity.StartTime, 4242u) << c.what;
        EXPECT_EQ(identity.Memory, c.memory) << c.what;
        EXPECT_TRUE(identity.ParentKnown) << c.what;
        EXPECT_EQ(identity.ParentPid, 1u) << c.what;
    }
    // A parent that is no number is not known, and the rest of the line still counts.
    vlinux::ProcessIdentity noParent;
    ASSERT_TRUE(vlinux::ParseProcessIdentity(
        "70 (app) S x 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 4242 0 0\n", noParent));
    EXPECT_FALSE(noParent.ParentKnown);
    EXPECT_EQ(noParent.StartTime, 4242u);

    // The signature changes with any of the fields exec sets.
    vlinux::ProcessIdentity before, after;
    ASSERT_TRUE(vlinux::ParseProcessIdentity(StatLine(70, "app", StatFields{}), before));
    for (int field = 0; field < 3; ++field) {
        StatFields changed;
        (field == 0   ? changed.StartCode
         : field == 1 ? changed.StartStack
                      : changed.EnvStart) += 0x1000;
        ASSERT_TRUE(vlinux::ParseProcessIdentity(StatLine(70, "app", changed), after));
        EXPECT_FALSE(before.SameImage(after)) << field;
    }
    ASSERT_TRUE(vlinux::ParseProcessIdentity(StatLine(70, "app", StatFields{}), after));
    EXPECT_TRUE(before.SameImage(after));

    const char* const garbled[] = {
        "",
        "70 app S 1",                                                // no parentheses
        "70 (app) S 1 1",                                            // no start time
        "x (app) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 4242 0 0",  // no pid
        "70 (app) S 1 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 -5 0 0",   // no start time
    };
    for (const char* line : garbled) {
        vlinux::ProcessIdentity identity;
        EXPECT_FALSE(vlinux::ParseProcessIdentity(line, identity)) << line;
    }
}

// One process of a fake /proc tree whose program the test replaces: each program is an
// executable at its own address with its own entry point.
class CachedImages : public ::testing::Test {
protected:
    static constexpr DWORD kPid = 500;

    void SetUp() override
    {
        char pattern[] = "/tmp/vt-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        dir_ = root_ + "/" + std::to_string(kPid);
        ASSERT_EQ(mkdir(dir_.c_str(), 0755), 0);
        vlinux::SetProcRoot(root_);
    }
    void TearDown() override
    {
        vlinux::SetProcRoot("/proc");
        std::system(("rm -rf '" + root_ + "'").c_str());
    }

    void Run(const std::string& program, uint64_t base, StatFields stat)
    {
        stat.StartCode += base;
        stat.EndCode += base;
        WriteFile(dir_ + "/stat", StatLine(kPid, program, stat));
        char range[64];
        std::snprintf(range, sizeof range, "%08llx-%08llx", static_cast<unsigned long long>(base),
                      static_cast<unsigned long long>(base + 0x2000));
        WriteFile(dir_ + "/maps",
                  std::string(range) + " r-xp 00000000 08:01 9 /bin/" + program + "\n");
        unlink((dir_ + "/exe").c_str());
        ASSERT_EQ(symlink(("/bin/" + program).c_str(), (dir_ + "/exe").c_str()), 0);
        unlink((dir_ + "/mem").c_str());
        WriteElfAt(dir_ + "/mem", base, 0x100);
    }

    struct Seen {
        std::string Path;
        uint64_t Base = 0, Entry = 0;
    };
    // The first module as the callers read it, through a handle for each call.
    Seen FirstModule()
    {
        Seen seen;
        HMODULE module = nullptr;
        DWORD needed = 0;
        HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, kPid);
        EXPECT_NE(process, nullptr);
        EXPECT_TRUE(EnumProcessModules(process, &module, sizeof module, &needed));
        CloseHandle(process);
        process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, kPid);
        char path[MAX_PATH] = {};
        if (GetModuleFileNameExA(process, module, path, MAX_PATH)) seen.Path = path;
        CloseHandle(process);
        process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, kPid);
        MODULEINFO info{};
        if (GetModuleInformation(process, module, &info, sizeof info)) {
            seen.Base = reinterpret_cast<uint64_t>(info.lpBaseOfDll);
            seen.Entry = reinterpret_cast<uint64_t>(info.EntryPoint);
        }
        CloseHandle(process);
        return seen;
    }

    std::string root_, dir_;
};

TEST_F(CachedImages, ANewProcessOnThePidOrANewProgramIsReadAnew)
{
    StatFields sameTick;  // a reused pid whose process started in the same clock tick
    sameTick.StartStack += 0x5000;
    sameTick.StartCode += 0x300;
    StatFields later;
    later.StartTime += 1;
    StatFields exec;  // exec keeps pid and start time
    exec.StartStack -= 0x9000;
    const struct {
        const char* what;
        StatFields next;
    } cases[] = {
        {"pid reused within the tick", sameTick},
        {"pid reused later", later},
        {"exec", exec},
    };
    for (const auto& c : cases) {
        Run("dash", 0x10000, StatFields{});
        const Seen before = FirstModule();
        EXPECT_EQ(before.Path, "/bin/dash") << c.what;
        EXPECT_EQ(before.Base, 0x10000u) << c.what;
        EXPECT_EQ(before.Entry, 0x10100u) << c.what;

        Run("sleep", 0x50000, c.next);
        const Seen after = FirstModule();
        EXPECT_EQ(after.Path, "/bin/sleep") << c.what;
        EXPECT_EQ(after.Base, 0x50000u) << c.what;
        EXPECT_EQ(after.Entry, 0x50100u) << c.what;
    }
}

// A handle kept from before an exec of the same program lists no module: the image that its
// exe link names no longer holds the start of the code that stat showed when it was opened.
TEST_F(CachedImages, AHandleKeptAcrossAnExecListsNoModules)
{
    Run("dash", 0x10000, StatFields{});
    HANDLE kept = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, kPid);
    ASSERT_NE(kept, nullptr);
    StatFields exec;  // exec keeps pid and start time
    exec.StartStack -= 0x9000;
    Run("dash", 0x50000, exec);
    HMODULE module = nullptr;
    DWORD needed = 0;
    EXPECT_FALSE(EnumProcessModules(kept, &module, sizeof module, &needed));
    CloseHandle(kept);
    EXPECT_EQ(FirstModule().Base, 0x50000u);
}

// A file's entry point is read from the memory of one process that maps it: another that maps
// the same file (device, inode, path and extent) at another base is answered from that, also
// when its own memory cannot be read, until the next enumeration of the processes.
TEST_F(CachedImages, AFileSharedByTwoProcessesIsReadOncePerSnapshot)
{
    Run("dash", 0x10000, StatFields{});
    const std::string other = root_ + "/501";
    ASSERT_EQ(mkdir(other.c_str(), 0755), 0);
    StatFields shifted;
    shifted.StartCode = 0x71000;
    shifted.EndCode = 0x71800;
    WriteFile(other + "/stat", StatLine(501, "dash", shifted));
    WriteFile(other + "/maps", "00070000-00072000 r-xp 00000000 08:01 9 /bin/dash\n");
    ASSERT_EQ(symlink("/bin/dash", (other + "/exe").c_str()), 0);  // and no mem to read

    const auto entryOf = [](DWORD pid) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
        EXPECT_NE(process, nullptr);
        HMODULE module = nullptr;
        DWORD needed = 0;
        MODULEINFO info{};
        EXPECT_TRUE(EnumProcessModules(process, &module, sizeof module, &needed));
        EXPECT_TRUE(GetModuleInformation(process, module, &info, sizeof info));
        CloseHandle(process);
        return reinterpret_cast<uint64_t>(info.EntryPoint);
    };
    DWORD ids[8];
    DWORD bytes = 0;
    ASSERT_TRUE(EnumProcesses(ids, sizeof ids, &bytes));
    EXPECT_EQ(entryOf(kPid), 0x10100u);
    EXPECT_EQ(entryOf(501), 0x70100u);
    ASSERT_TRUE(EnumProcesses(ids, sizeof ids, &bytes));
    EXPECT_EQ(entryOf(501), 0u);
}

// Where the versioned files of the test live; removed at the end.
class DescribedFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vt-described-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    static std::string OwnBytes()
    {
        std::ifstream in("/proc/self/exe", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    std::string dir_;
};

TEST_F(DescribedFiles, AFileIsDescribedAgainOnceItChanges)
{
    const vlinux::DpkgIndex noPackages("/nonexistent/dpkg");
    const vlinux::FileVersionSource source(noPackages);
    const std::string path = dir_ + "/tool";
    const std::string versioned = OwnBytes();  // this program carries our version note

    enum Step { Write, WriteInPlace, ReplaceByRename, Remove };
    const struct {
        Step step;
        std::string bytes;
        int error;  // 0: described as this program
    } steps[] = {
        {Write, versioned, 0},
        {WriteInPlace, "no ELF file at all", ENODATA},  // same inode, other contents
        {ReplaceByRename, versioned, 0},                // another inode
        {Remove, "", ENOENT},
        {Write, "again no ELF file", ENODATA},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto& s = steps[i];
        if (s.step == Write || s.step == WriteInPlace) {
            WriteFile(path, s.bytes);
        } else if (s.step == ReplaceByRename) {
            WriteFile(path + ".new", s.bytes);
            ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
        } else {
            ASSERT_EQ(unlink(path.c_str()), 0);
        }
        for (int ask = 0; ask < 2; ++ask) {  // the second answer comes from what was kept
            vlinux::VersionInfoContent content;
            errno = 0;
            const bool described = source.Describe(path, content);
            EXPECT_EQ(described, s.error == 0) << "step " << i;
            if (described)
                EXPECT_EQ(content.Description, "Vantorel Linux layer tests") << "step " << i;
            else
                EXPECT_EQ(errno, s.error) << "step " << i;
        }
    }
}

}  // namespace
