// The Linux layer over a fake /proc tree that the test writes: processes with odd names, paths
// and contents, a kernel thread, and the kernel's image lists.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/linux/DeviceDrivers.h"
#include "platform/linux/ProcRoot.h"
#include "platform/linux/ProcessObject.h"
#include "platform/ProcessHelpers.h"
#include "tests/linux/ImageFiles.h"

using namespace std::string_literals;

namespace {

// Tests of the Win32-style process, module and driver calls against a /proc tree with known
// contents. The suite writes the tree once into a temporary folder; each test then points the
// layer at it with SetProcRoot and sets it back to /proc afterwards. Expected values are worked
// out from the same strings and numbers that went into the files. Because the tree is shared, a
// test that rewrites a process must restore it, and extents kept for the kernel must be cleared
// whenever the root or kallsyms changes.
constexpr DWORD kOddPid = 70000;  // above 65535
constexpr DWORD kKernelThread = 2;

// Arguments separated by NUL bytes, as in /proc/<pid>/cmdline. The program name has 20 bytes, the
// ten options with one digit take 10 each and the other fifty 11 each, so with the final NUL there
// are 671 bytes, well over the 399 characters a caller with a buffer of 400 can get. The first
// argument contains a blank, which must not be mistaken for a separator.
std::string LongCommandLine()
{
    std::string bytes = "/opt/my app/bin/tool";
    for (int i = 0; i < 60; ++i) bytes += "\0--option"s + std::to_string(i);
    return bytes + '\0';
}

// 300 strings of 30 bytes each: 9300 bytes, more than the 8192 read.
std::string LongEnvironment()
{
    // The suffix s keeps this a std::string, so the NUL added to it becomes part of the bytes.
    std::string bytes = "LANG=\xe9t\xe9\xff"s + '\0';  // not UTF-8
    for (int i = 0; bytes.size() < 9300; ++i) {
        std::string entry = "VAR" + std::to_string(i) + "=";
        // Pads each entry to 29 characters, which with its NUL makes 30 bytes. The LANG string
        // takes 10, so VAR272 begins at 10 + 272 * 30 = 8170 and a read of 8192 bytes ends 22
        // bytes into it, not at a string's end.
        entry.resize(29, 'x');
        bytes += entry + '\0';
    }
    return bytes;
}

// The three mappings of the tool must become one module from 0x10000 to 0x14000. The heap and the
// garbled line must not become modules, \012 is the kernel's way to write a newline within a path,
// and " (deleted)" stays part of the name.
const char kOddMaps[] =
    "00010000-00011000 r--p 00000000 08:01 5          /opt/my app/bin/tool\n"
    "00011000-00013000 r-xp 00001000 08:01 5          /opt/my app/bin/tool\n"
    "00013000-00014000 rw-p 00003000 08:01 5          /opt/my app/bin/tool\n"
    "00014000-00015000 rw-p 00000000 00:00 0          [heap]\n"
    "00020000-00021000 r-xp 00000000 08:01 6          /lib/new\\012line.so\n"
    "00030000-00031000 r-xp 00000000 08:01 7          /lib/old.so (deleted)\n"
    "00031000-garbled\n"
    "00040000-00042000 r-xp 00000000 00:00 0          [vdso]\n";

// Holds one tree for the whole suite: init, a kernel thread and a process with awkward values.
// Each test gets the root and an empty extent cache from SetUp, and TearDown takes both back.
class FakeProc : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        char pattern[] = "/tmp/vt-fakeproc-XXXXXX";
        root_ = mkdtemp(pattern);
        const std::string stat = "cpu 1 2 3 4\nbtime 1700000000\nprocesses 9\n";
        WriteFile(root_ + "/stat", stat);
        // The kernel's size comes from these symbols: _end minus _text is 0xffffffff82800000 -
        // 0xffffffff81000000 = 0x1800000. The last line belongs to a module and lies outside that
        // range.
        WriteFile(root_ + "/kallsyms",
                  "ffffffff81000000 T _text\nffffffff81000100 T start_kernel\n"
                  "ffffffff82800000 B _end\nffffffffc0a00010 t vt_init\t[vtdemo]\n");
        // The module with the higher address stands first, so a result sorted by address would
        // differ from one in file order.
        WriteFile(root_ + "/modules",
                  "vtdemo 16384 0 - Live 0xffffffffc0a00000\n"
                  "vtother 8192 1 vtdemo, Live 0xffffffffc0900000 (OE)\n");
        mkdir((root_ + "/sys").c_str(), 0755);  // not a process
        WriteFile(root_ + "/12abc", "");        // neither

        AddProcess(1, "init", 0, "0\t0\t0\t0", "", "/sbin/init\0"s, "HOME=/\0"s, "/sbin/init");
        AddProcess(kKernelThread, "kthreadd", 0, "0\t0\t0\t0", "", "", "", nullptr);
        // The name contains blanks and closing brackets, so in the stat line only the last ')'
        // ends it. Of the four uids the second, the effective one, differs from the rest, which
        // shows which of them is reported as the owner.
        AddProcess(kOddPid, "my (odd) proc) x", 1, "1000\t4000123\t1000\t1000", kOddMaps,
                   LongCommandLine(), LongEnvironment(), "/opt/my app/bin/tool");
        const std::string mem = root_ + "/" + std::to_string(kOddPid) + "/mem";
        // The entry point is given relative to the image: 0x10000 + 0x1040 = 0x11040 for the tool
        // and 0x40000 + 0x500 = 0x40500 for the vdso. The other two modules get no header.
        WriteElfAt(mem, 0x10000, 0x1040);
        WriteElfAt(mem, 0x40000, 0x500);
    }

    static void TearDownTestSuite()
    {
        const std::string command = "rm -rf '" + root_ + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Writes one process folder. A null exe leaves out the link, as for a kernel thread, which has
    // no program file.
    static void AddProcess(DWORD pid, const std::string& comm, DWORD ppid, const std::string& uids,
                           const std::string& maps, const std::string& cmdline,
                           const std::string& environ, const char* exe)
    {
        const std::string dir = root_ + "/" + std::to_string(pid);
        mkdir(dir.c_str(), 0755);
        // The parent is the fourth field of the line and the start time the twenty-second, here
        // 4242 clock ticks after boot.
        WriteFile(dir + "/stat", std::to_string(pid) + " (" + comm + ") S " + std::to_string(ppid) +
                                     " 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 4242 0 0\n");
        WriteFile(dir + "/status",
                  "Name:\t" + comm + "\nPPid:\t" + std::to_string(ppid) + "\nUid:\t" + uids + "\n");
        OwnProcessDirectory(dir, uids);
        WriteFile(dir + "/maps", maps);
        WriteFile(dir + "/cmdline", cmdline);
        WriteFile(dir + "/environ", environ);
        if (exe) {
            ASSERT_EQ(symlink(exe, (dir + "/exe").c_str()), 0);
        }
    }

    // Clearing after the root is set keeps an extent found under another root from answering for
    // this tree.
    void SetUp() override
    {
        vlinux::SetProcRoot(root_);
        vlinux::ClearKernelExtentCache();
    }
    void TearDown() override
    {
        vlinux::SetProcRoot("/proc");
        vlinux::ClearKernelExtentCache();
    }

    // Static because SetUpTestSuite runs before any fixture object exists.
    static std::string root_;
};
std::string FakeProc::root_;

// Closes a handle at scope end.
struct Opened {
    // Takes a null handle too, so the result of OpenProcess can be wrapped first and checked
    // afterwards.
    explicit Opened(HANDLE h) : handle(h) {}
    ~Opened()
    {
        if (handle) CloseHandle(handle);
    }
    HANDLE handle;
};

// The idle process 0 comes first although the tree has no folder for it, and "sys" and "12abc" are
// left out. When the buffer is too small the byte count covers only the ids written: two slots
// give 0 and 1 and 8 bytes.
TEST_F(FakeProc, EnumProcessesListsIdleThenNumericEntriesWithinCapacity)
{
    const struct {
        DWORD capacity;
        std::vector<DWORD> ids;
    } cases[] = {
        {1000, {0, 1, kKernelThread, kOddPid}},
        {2, {0, 1}},
        {0, {}},
    };
    for (const auto& c : cases) {
        // One slot more than the call is told about. It also keeps data() pointing at real memory
        // when the capacity is 0.
        std::vector<DWORD> ids(c.capacity + 1, 0xAAAAAAAA);
        DWORD bytes = 12345;
        ASSERT_TRUE(EnumProcesses(ids.data(), c.capacity * sizeof(DWORD), &bytes));
        ASSERT_EQ(bytes, c.ids.size() * sizeof(DWORD));
        // Keeps the returned ids and the slot right after them, which must still hold the fill
        // value. With room for 1000 this checks the fifth slot, with room for 2 the third.
        ids.resize(bytes / sizeof(DWORD) + 1);
        EXPECT_EQ(ids.back(), 0xAAAAAAAA) << "written past the capacity";
        ids.pop_back();
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(FakeProc, OpenProcessFailsForPidsThatAreNotThere)
{
    const struct {
        DWORD pid;
        DWORD error;
    } cases[] = {{99, ERROR_NO_SUCH_PROCESS}, {0, ERROR_INVALID_PARAMETER}};
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, c.pid), nullptr);
        EXPECT_EQ(GetLastError(), c.error) << c.pid;
    }
    // A closed handle is no handle any more.
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, 1);
    ASSERT_NE(process, nullptr);
    EXPECT_TRUE(CloseHandle(process));
    // The second close must be refused with an error, so the layer has to know which handles are
    // still open.
    EXPECT_FALSE(CloseHandle(process));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    DWORD needed = 0;
    HMODULE module;
    // Using the closed handle fails in the same way as closing it again.
    EXPECT_FALSE(EnumProcessModules(process, &module, sizeof module, &needed));
}

TEST_F(FakeProc, ModulesComeExecutableFirstWithTheirNamesAndExtents)
{
    Opened process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, kOddPid));
    ASSERT_NE(process.handle, nullptr);

    HMODULE modules[8] = {};
    DWORD needed = 0;
    ASSERT_TRUE(EnumProcessModules(process.handle, modules, sizeof modules, &needed));
    // The sizes follow from the maps: the tool spans 0x14000 - 0x10000 = 0x4000. A module without
    // an ELF header at its base is still listed, with entry point 0.
    const struct {
        uint64_t base;
        DWORD size;
        uint64_t entry;
        const char* baseName;
        const char* fileName;
    } expected[] = {
        {0x10000, 0x4000, 0x11040, "tool", "/opt/my app/bin/tool"},
        {0x20000, 0x1000, 0, "new\nline.so", "/lib/new\nline.so"},  // no ELF header there
        {0x30000, 0x1000, 0, "old.so (deleted)", "/lib/old.so (deleted)"},
        {0x40000, 0x2000, 0x40500, "[vdso]", "[vdso]"},
    };
    ASSERT_EQ(needed, std::size(expected) * sizeof(HMODULE));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& e = expected[i];
        EXPECT_EQ(reinterpret_cast<uint64_t>(modules[i]), e.base) << i;
        char name[MAX_PATH] = {};
        // The return value is the length without the terminating NUL, and the escaped newline
        // counts as one character.
        EXPECT_EQ(GetModuleBaseNameA(process.handle, modules[i], name, MAX_PATH),
                  std::strlen(e.baseName));
        EXPECT_STREQ(name, e.baseName);
        EXPECT_EQ(GetModuleFileNameExA(process.handle, modules[i], name, MAX_PATH),
                  std::strlen(e.fileName));
        EXPECT_STREQ(name, e.fileName);
        MODULEINFO info{};
        ASSERT_TRUE(GetModuleInformation(process.handle, modules[i], &info, sizeof info)) << i;
        EXPECT_EQ(reinterpret_cast<uint64_t>(info.lpBaseOfDll), e.base);
        EXPECT_EQ(info.SizeOfImage, e.size) << i;
        EXPECT_EQ(reinterpret_cast<uint64_t>(info.EntryPoint), e.entry) << i;
    }
    EXPECT_EQ(modules[4], nullptr) << "written past the modules";

    // Capacity 1: the executable alone, and the full count.
    HMODULE first = nullptr;
    HMODULE guard = reinterpret_cast<HMODULE>(0x1234);
    HMODULE pair[2] = {nullptr, guard};
    // The size passed is that of a single handle, although the array has two, so the guard in the
    // second slot must survive. Unlike EnumProcesses, the count tells how much room all four
    // modules would need.
    ASSERT_TRUE(EnumProcessModules(process.handle, pair, sizeof first, &needed));
    EXPECT_EQ(reinterpret_cast<uint64_t>(pair[0]), 0x10000u);
    EXPECT_EQ(pair[1], guard);
    EXPECT_EQ(needed, 4 * sizeof(HMODULE));

    // Buffers as Win32 fills them: cut, terminated, the count copied; unknown modules fail.
    char small[5] = "????";
    // Five bytes hold "/opt" and the terminator, and the return value is 4, the characters copied.
    EXPECT_EQ(GetModuleFileNameExA(process.handle, modules[0], small, sizeof small), 4u);
    EXPECT_STREQ(small, "/opt");
    // 0x11000 lies inside the tool's image but is not its base, and only the base identifies a
    // module.
    EXPECT_EQ(GetModuleBaseNameA(process.handle, reinterpret_cast<HMODULE>(0x11000), small, 5), 0u);
    MODULEINFO info{};
    // A structure size that is even one byte short is refused, not filled in part.
    EXPECT_FALSE(GetModuleInformation(process.handle, modules[0], &info, sizeof info - 1));
}

// With empty maps and cmdline files the calls for modules and command line fail, while an empty
// environ file is a success with no strings. A caller can thus tell "nothing there" from "could
// not be read" for the environment.
TEST_F(FakeProc, AKernelThreadHasNoModulesNoCommandLineButAnEmptyEnvironment)
{
    Opened process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, kKernelThread));
    ASSERT_NE(process.handle, nullptr);
    HMODULE module = nullptr;
    DWORD needed = 77;
    EXPECT_FALSE(EnumProcessModules(process.handle, &module, sizeof module, &needed));
    char line[400];
    EXPECT_FALSE(GetProcessCommandLine(process.handle, line, sizeof line));
    // The buffer was not initialized, so the terminator must have been written even though the
    // call failed.
    EXPECT_EQ(line[399], '\0');
    std::vector<AnsiString> environment;
    EXPECT_TRUE(ReadProcessEnvironment(process.handle, 1, 8192, environment));
    EXPECT_TRUE(environment.empty());
}

TEST_F(FakeProc, PropertiesOfAProcess)
{
    Opened process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, kOddPid));
    ASSERT_NE(process.handle, nullptr);

    char owner[256];
    ASSERT_TRUE(GetProcessOwner(process.handle, owner, sizeof owner));
    char host[256] = {};
    // gethostname need not terminate a name it has to cut, so the last byte of the zeroed buffer
    // is kept out of its reach.
    gethostname(host, sizeof host - 1);
    // a uid without a name, as root gave it
    EXPECT_EQ(std::string(owner), std::string(host) + "\\" + FixtureOwnerName(4000123));

    DWORD parent = 99;
    DWORD_PTR environmentAddress = 0;
    ASSERT_TRUE(GetProcessBasicInfo(process.handle, parent, environmentAddress));
    EXPECT_EQ(parent, 1u);
    // The value only has to be nonzero, since it is handed on to ReadProcessEnvironment below.
    EXPECT_NE(environmentAddress, 0u);

    // The strings that begin within the first 8192 bytes; the cut one is kept as the last.
    std::vector<AnsiString> strings;
    ASSERT_TRUE(ReadProcessEnvironment(process.handle, environmentAddress, 8192, strings));
    // Splits the same bytes at each NUL without any limit, to compare with what the limited read
    // returns.
    const std::vector<std::string> all = [] {
        std::vector<std::string> out;
        std::string bytes = LongEnvironment();
        for (size_t at = 0; at < bytes.size();) {
            const size_t end = bytes.find('\0', at);
            out.push_back(bytes.substr(at, end - at));
            at = end + 1;
        }
        return out;
    }();
    // Counts the strings that begin before byte 8192: LANG and VAR0 to VAR272, which makes 274.
    size_t begun = 0, offset = 0;
    while (begun < all.size() && offset < 8192) offset += all[begun++].size() + 1;
    ASSERT_EQ(strings.size(), begun);
    EXPECT_EQ(strings[0], "LANG=\xe9t\xe9\xff");
    // The last string before the cut one must be complete.
    EXPECT_EQ(strings[begun - 2], all[begun - 2]);
    // The cut string must be a real beginning of the original one, and shorter than it.
    EXPECT_TRUE(all[begun - 1].rfind(strings.back(), 0) == 0);
    EXPECT_LT(strings.back().size(), all[begun - 1].size());

    // The command line: arguments joined by blanks, cut to 399 characters.
    char line[400];
    // Filling the buffer first means that the terminator checked below was written by the call and
    // was not there by chance.
    std::memset(line, 'z', sizeof line);
    ASSERT_TRUE(GetProcessCommandLine(process.handle, line, sizeof line));
    std::string joined = LongCommandLine();
    // The NUL after the last argument ends the list. Left in, it would become a blank at the end
    // of the joined line.
    joined.pop_back();
    for (char& c : joined) c = c ? c : ' ';
    EXPECT_EQ(std::string(line), joined.substr(0, 399));
    EXPECT_EQ(line[399], '\0');

    // Start time on the boot clock of /proc/stat: btime 1700000000 plus 4242 ticks.
    LONGLONG created = 0;
    ASSERT_TRUE(GetProcessCreationTime(process.handle, created));
    const long hz = sysconf(_SC_CLK_TCK);
    // A FILETIME counts units of 100 ns from 1601, which lies 11644473600 seconds before the Unix
    // epoch. With 100 ticks per second, 4242 ticks are 42.42 s or 424200000 units; the rate is
    // asked of the system because it may differ.
    const LONGLONG expected =
        (11644473600LL + 1700000000LL) * 10000000LL + 4242LL * 10000000LL / hz;
    EXPECT_EQ(created, expected);

    DWORD mode = 5;
    // There is no such mode to report here, so the call fails and leaves the caller's value alone.
    EXPECT_FALSE(GetProcessHardErrorMode(process.handle, mode));
    EXPECT_EQ(mode, 5u);
}

TEST_F(FakeProc, OwnerOfANamedUser)
{
    Opened process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, 1));
    ASSERT_NE(process.handle, nullptr);
    char owner[256];
    ASSERT_TRUE(GetProcessOwner(process.handle, owner, sizeof owner));
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    EXPECT_EQ(std::string(owner), std::string(host) + "\\" + FixtureOwnerName(0));
    char tiny[4];
    // A buffer that is too small makes the call fail; the name is not cut as module names are.
    EXPECT_FALSE(GetProcessOwner(process.handle, tiny, sizeof tiny));
}

// The owner and the parent are what the open read (the directory's owner and the stat line),
// not the status file: a handle keeps them, and a handle opened later reads them afresh.
TEST_F(FakeProc, OwnerAndParentAreWhatTheOpenRead)
{
    const std::string dir = root_ + "/1";
    // The line exactly as AddProcess wrote it, used at the end to restore the shared tree.
    const std::string stat = "1 (init) S 0 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 4242 0 0\n";
    Opened first(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 1));
    ASSERT_NE(first.handle, nullptr);

    WriteFile(dir + "/stat", "1 (init) S 7 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0 4242 0 0\n");
    // The status file says parent 9 while the stat line says 7, so the number returned later tells
    // which of the two was read.
    WriteFile(dir + "/status", "Name:\tinit\nPPid:\t9\nUid:\t0\t4000125\t0\t0\n");
    OwnProcessDirectory(dir, "4000125 4000125");
    DWORD parent = 99;
    DWORD_PTR environmentAddress = 0;
    char owner[256];
    ASSERT_TRUE(GetProcessBasicInfo(first.handle, parent, environmentAddress));
    // The first handle was opened before the change and still answers with the old parent and
    // owner.
    EXPECT_EQ(parent, 0u);
    ASSERT_TRUE(GetProcessOwner(first.handle, owner, sizeof owner));
    EXPECT_NE(std::string(owner).find("\\" + FixtureOwnerName(0)), std::string::npos) << owner;

    Opened second(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, 1));
    ASSERT_NE(second.handle, nullptr);
    ASSERT_TRUE(GetProcessBasicInfo(second.handle, parent, environmentAddress));
    EXPECT_EQ(parent, 7u);  // the stat line's, not status's
    ASSERT_TRUE(GetProcessOwner(second.handle, owner, sizeof owner));
    EXPECT_NE(std::string(owner).find("\\" + FixtureOwnerName(4000125)), std::string::npos)
        << owner;

    WriteFile(dir + "/stat", stat);
    WriteFile(dir + "/status", "Name:\tinit\nPPid:\t0\nUid:\t0\t0\t0\t0\n");
    // Puts the owner back together with both files, because later tests look at process 1 as well.
    OwnProcessDirectory(dir, "0 0");
}

// The kernel takes the first place with its extent from kallsyms, then the modules follow as they
// stand in the modules file, with vtdemo before vtother in spite of its higher address.
TEST_F(FakeProc, DriversAreTheKernelThenTheModulesInFileOrder)
{
    LPVOID bases[8] = {};
    DWORD needed = 0;
    ASSERT_TRUE(EnumDeviceDrivers(bases, sizeof bases, &needed));
    ASSERT_EQ(needed, 3 * sizeof(LPVOID));
    const struct {
        uint64_t base;
        const char* name;
        DWORD_PTR size;
    } expected[] = {
        {0xffffffff81000000, "vmlinux", 0x1800000},
        {0xffffffffc0a00000, "vtdemo", 16384},
        {0xffffffffc0900000, "vtother", 8192},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(reinterpret_cast<uint64_t>(bases[i]), expected[i].base);
        char name[MAX_PATH];
        // The address returned by the enumeration is the only key for name and size, so each entry
        // is looked up again by it.
        EXPECT_GT(GetDeviceDriverBaseNameA(bases[i], name, MAX_PATH), 0u);
        EXPECT_STREQ(name, expected[i].name);
        DWORD_PTR size = 0;
        ASSERT_TRUE(GetDeviceDriverImageSize(bases[i], &size));
        EXPECT_EQ(size, expected[i].size);
    }
    char file[MAX_PATH];
    ASSERT_GT(GetDeviceDriverFileNameA(bases[0], file, MAX_PATH), 0u);
    // The image under /boot where that file is there, otherwise the release.
    if (std::string(file).rfind("/boot/vmlinu", 0) == 0)
        EXPECT_EQ(access(file, F_OK), 0) << file;
    else {
        utsname names;
        ASSERT_EQ(uname(&names), 0);
        EXPECT_STREQ(file, names.release);
    }
    char name[MAX_PATH];
    // An address that is no driver's base gives length 0.
    EXPECT_EQ(GetDeviceDriverBaseNameA(reinterpret_cast<LPVOID>(0x1234), name, MAX_PATH), 0u);

    // Capacity 1: the kernel alone, and the full count.
    LPVOID pair[2] = {nullptr, nullptr};
    ASSERT_TRUE(EnumDeviceDrivers(pair, sizeof(LPVOID), &needed));
    EXPECT_EQ(pair[1], nullptr);
    // The count still covers all three drivers, so a caller can learn the size it needs from a
    // call with a small buffer.
    EXPECT_EQ(needed, 3 * sizeof(LPVOID));
}

TEST_F(FakeProc, DriversWithoutModulesOrWithHiddenAddresses)
{
    // A second tree of its own, because this test rewrites kallsyms and the suite's tree has to
    // keep its contents. TearDown sets the root back afterwards.
    char pattern[] = "/tmp/vt-fakekernel-XXXXXX";
    const std::string kernel = mkdtemp(pattern);
    WriteFile(kernel + "/kallsyms", "ffffffff81000000 T _text\nffffffff82000000 B _end\n");
    vlinux::SetProcRoot(kernel);
    vlinux::ClearKernelExtentCache();
    LPVOID bases[4] = {};
    DWORD needed = 0;
    ASSERT_TRUE(EnumDeviceDrivers(bases, sizeof bases, &needed));  // no /proc/modules
    EXPECT_EQ(needed, sizeof(LPVOID));

    // The kernel shows addresses as zeros to readers without the privilege to see them. The list
    // must then fail with access denied and not return drivers at address 0.
    WriteFile(kernel + "/kallsyms", "0000000000000000 T _text\n0000000000000000 B _end\n");
    WriteFile(kernel + "/modules", "vtdemo 16384 0 - Live 0x0000000000000000\n");
    // The extent found by the first call must be dropped, so that the rewritten kallsyms is what
    // the next call sees.
    vlinux::ClearKernelExtentCache();
    EXPECT_FALSE(EnumDeviceDrivers(bases, sizeof bases, &needed));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    const std::string command = "rm -rf '" + kernel + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Adds the files one at a time, the less preferred first: with none the bare release is returned,
// then vmlinux is found, and vmlinuz wins as soon as it exists beside it.
TEST(KernelImageFile, PrefersVmlinuzThenVmlinuxElseTheRelease)
{
    char pattern[] = "/tmp/vt-boot-XXXXXX";
    const std::string boot = mkdtemp(pattern);
    EXPECT_EQ(vlinux::KernelImageFileIn(boot, "6.1.0-vt"), "6.1.0-vt");
    WriteFile(boot + "/vmlinuz-6.1.0-other", "");  // another kernel's image is not this one's
    EXPECT_EQ(vlinux::KernelImageFileIn(boot, "6.1.0-vt"), "6.1.0-vt");
    WriteFile(boot + "/vmlinux-6.1.0-vt", "");
    EXPECT_EQ(vlinux::KernelImageFileIn(boot, "6.1.0-vt"), boot + "/vmlinux-6.1.0-vt");
    WriteFile(boot + "/vmlinuz-6.1.0-vt", "");
    EXPECT_EQ(vlinux::KernelImageFileIn(boot, "6.1.0-vt"), boot + "/vmlinuz-6.1.0-vt");
    const std::string command = "rm -rf '" + boot + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

}  // namespace
