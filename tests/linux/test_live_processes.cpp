// The Linux layer over the live machine, against children the test starts itself.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/linux/ProcessObject.h"
#include "platform/ProcessHelpers.h"
#include "tests/linux/ImageFiles.h"

namespace {

// A child running a program with a known command line and environment; killed and reaped at
// the end unless the test reaped it itself.
class Child {
public:
    // argv[0] doubles as the path given to execve, which does no PATH search, so it has to be a
    // full path such as /bin/sleep. Both vectors come by value because execve takes writable char
    // pointers into them.
    Child(std::vector<std::string> argv, std::vector<std::string> env)
    {
        pid_ = fork();
        if (pid_ == 0) {
            std::vector<char*> args, vars;
            for (auto& a : argv) args.push_back(a.data());
            for (auto& e : env) vars.push_back(e.data());
            // execve has no length arguments: it finds the end of both arrays by a null pointer.
            args.push_back(nullptr);
            vars.push_back(nullptr);
            execve(args[0], args.data(), vars.data());
            // Reached only when execve fails. _exit ends the forked copy at once, without the exit
            // handlers and buffered output it inherited from the test program; a plain return
            // would go on running the tests a second time.
            _exit(127);
        }
        // Wait until the child runs the new program (its exe no longer names ours).
        const std::string own = Link("/proc/self/exe");
        // Polls once a millisecond, about five seconds at most, then goes on without an error. An
        // unreadable link gives "", which also differs from our own path, so a child that has
        // already finished does not hold up the wait.
        for (int i = 0; i < 5000 && Link("/proc/" + std::to_string(pid_) + "/exe") == own; ++i)
            usleep(1000);
    }
    // Sleeper returns its child by value, so ownership of the pid must be able to move. The source
    // is left at -1 and its destructor then does nothing; with two owners the first destructor
    // would kill a child still in use.
    Child(Child&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        // -1 stands for moved from, already reaped or a failed fork. The test matters: kill with
        // pid -1 signals all processes the caller may signal.
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            // A killed child stays a zombie until its parent waits for it.
            Reap();
        }
    }
    DWORD Pid() const { return static_cast<DWORD>(pid_); }
    // The exe changes at exec, but the loader maps the libraries after that: waits until the
    // child sleeps with its C library mapped.
    void WaitUntilAsleepWithLibc() const
    {
        const std::string dir = "/proc/" + std::to_string(pid_);
        for (int i = 0; i < 5000; ++i) {
            // Opened anew in each round, because /proc writes the text at the time it is read.
            std::ifstream stat(dir + "/stat"), maps(dir + "/maps");
            const std::string s((std::istreambuf_iterator<char>(stat)), {});
            const std::string m((std::istreambuf_iterator<char>(maps)), {});
            // The state letter follows the closing parenthesis of the command, as in "70 (sleep) S
            // 1". Running out of rounds is not reported here; a caller that needs the libraries
            // finds out from its own checks.
            if (s.find(") S ") != std::string::npos && m.find("/libc.so") != std::string::npos)
                return;
            usleep(1000);
        }
    }
    // Waits for its end; the wait status.
    int Reap()
    {
        int status = 0;
        waitpid(pid_, &status, 0);
        // Once reaped, the number may be given to another process, so the destructor must not
        // signal it.
        pid_ = -1;
        return status;
    }
    // The target of a symbolic link, or "" when it cannot be read. readlink writes no terminating
    // null, so the string is built from the returned length.
    static std::string Link(const std::string& path)
    {
        char target[PATH_MAX + 1];
        const ssize_t n = readlink(path.c_str(), target, PATH_MAX);
        return n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
    }

private:
    pid_t pid_ = -1;
};

Child Sleeper()
{
    // PropertiesOfAChild expects these strings word for word and in this order, so a change here
    // needs one there. The blank in the first variable shows that variables are not split at
    // blanks.
    Child child({"/bin/sleep", "1000", "1"}, {"VT_TEST=hello world", "SECOND=2"});
    child.WaitUntilAsleepWithLibc();
    return child;
}

// Closes the handle at the end of the scope. Null is allowed, so the result of a failed open can
// be wrapped first and asserted afterwards. Declared after the Child in the tests, it is destroyed
// before it.
struct Opened {
    explicit Opened(HANDLE h) : handle(h) {}
    ~Opened()
    {
        if (handle) CloseHandle(handle);
    }
    HANDLE handle;
};

// The lowest address of each path in a process's maps, read plainly.
std::map<std::string, uint64_t> LowestAddresses(DWORD pid)
{
    std::map<std::string, uint64_t> lowest;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        // The columns before the path hold neither character, so the rest of the line from here is
        // the path, blanks included. Lines with neither are anonymous mappings and are skipped.
        const size_t slash = line.find_first_of("/[");
        if (slash == std::string::npos) continue;
        const uint64_t start = std::stoull(line.substr(0, line.find('-')), nullptr, 16);
        // A file is usually mapped in several pieces. emplace keeps an address that is already
        // there, and the next line lowers it if this piece starts further down.
        auto [it, added] = lowest.emplace(line.substr(slash), start);
        if (!added && start < it->second) it->second = start;
    }
    return lowest;
}

// The modules in the order the call gives them, or an empty vector when it fails, which the tests
// of ended processes rely on.
std::vector<HMODULE> Modules(HANDLE process)
{
    std::vector<HMODULE> modules(1000);
    DWORD needed = 0;
    if (!EnumProcessModules(process, modules.data(), modules.size() * sizeof(HMODULE), &needed))
        return {};
    // needed comes back in bytes: with handles of 8 bytes, 32 means four modules.
    modules.resize(needed / sizeof(HMODULE));
    return modules;
}

// A failed call gives "", a name no maps entry has, so a comparison with the maps fails rather
// than passes by chance.
std::string FileName(HANDLE process, HMODULE module)
{
    char name[MAX_PATH] = {};
    return GetModuleFileNameExA(process, module, name, MAX_PATH) ? name : "";
}

TEST(LiveProcesses, EnumerationIncludesOurselvesAndAChild)
{
    Child child = Sleeper();
    std::vector<DWORD> ids(100000);
    DWORD bytes = 0;
    ASSERT_TRUE(EnumProcesses(ids.data(), ids.size() * sizeof(DWORD), &bytes));
    ids.resize(bytes / sizeof(DWORD));
    // At least id 0, this process and the child.
    ASSERT_GE(ids.size(), 3u);
    // /proc has no folder 0, yet the list begins with that id.
    EXPECT_EQ(ids[0], 0u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_NE(std::find(ids.begin(), ids.end(), GetCurrentProcessId()), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), child.Pid()), ids.end());
}

TEST(LiveProcesses, ModulesOfAChildAsItsMapsShowThem)
{
    Child child = Sleeper();
    Opened process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, child.Pid()));
    ASSERT_NE(process.handle, nullptr) << GetLastError();
    const std::vector<HMODULE> modules = Modules(process.handle);
    ASSERT_GE(modules.size(), 4u);  // sleep, libc, ld.so, [vdso]

    // Taken from the link rather than from "/bin/sleep", since /bin or the program itself may be a
    // symbolic link and the maps show the resolved path.
    const std::string exe = Child::Link("/proc/" + std::to_string(child.Pid()) + "/exe");
    EXPECT_EQ(FileName(process.handle, modules[0]), exe);
    // A second, independent reading to compare with. It holds still because the child sleeps with
    // its libraries already mapped.
    const auto lowest = LowestAddresses(child.Pid());
    bool libc = false, loader = false, vdso = false;
    for (size_t i = 0; i < modules.size(); ++i) {
        const std::string path = FileName(process.handle, modules[i]);
        // Must stop the test here: lowest.at below throws for a path that is not in the map.
        ASSERT_TRUE(lowest.count(path)) << path;
        EXPECT_EQ(reinterpret_cast<uint64_t>(modules[i]), lowest.at(path)) << path;
        // Module 0 is the executable, put first whatever its address, so the order is checked from
        // modules 1 and 2 on.
        if (i > 1) {
            EXPECT_LT(modules[i - 1], modules[i]) << "address order";
        }
        libc = libc || path.find("/libc.so") != std::string::npos;
        loader = loader || path.find("/ld-linux") != std::string::npos;
        vdso = vdso || path == "[vdso]";

        MODULEINFO info{};
        ASSERT_TRUE(GetModuleInformation(process.handle, modules[i], &info, sizeof info)) << path;
        EXPECT_EQ(info.lpBaseOfDll, reinterpret_cast<LPVOID>(modules[i]));
        EXPECT_GT(info.SizeOfImage, 0u);
        // The entry point is compared for the executable and the loader only. [vdso] has no file
        // behind it, which the leading slash rules out.
        if (path[0] == '/' && (i == 0 || path.find("/ld-linux") != std::string::npos)) {
            EXPECT_EQ(reinterpret_cast<uint64_t>(info.EntryPoint),
                      ExpectedEntry(path, reinterpret_cast<uint64_t>(modules[i])))
                << path;
        }
    }
    EXPECT_TRUE(libc);
    EXPECT_TRUE(loader);
    EXPECT_TRUE(vdso);
    char base[MAX_PATH];
    ASSERT_GT(GetModuleBaseNameA(process.handle, modules[0], base, MAX_PATH), 0u);
    EXPECT_STREQ(base, "sleep");
}

TEST(LiveProcesses, PropertiesOfAChild)
{
    Child child = Sleeper();
    Opened process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, child.Pid()));
    ASSERT_NE(process.handle, nullptr);
    DWORD parent = 0;
    DWORD_PTR environment = 0;
    // The second result is an address inside the child, which the environment read below takes as
    // its starting point.
    ASSERT_TRUE(GetProcessBasicInfo(process.handle, parent, environment));
    EXPECT_EQ(parent, GetCurrentProcessId());
    std::vector<AnsiString> strings;
    ASSERT_TRUE(ReadProcessEnvironment(process.handle, environment, 8192, strings));
    EXPECT_EQ(strings, (std::vector<AnsiString>{"VT_TEST=hello world", "SECOND=2"}));
    char line[400] = {};
    ASSERT_TRUE(GetProcessCommandLine(process.handle, line, sizeof line));
    // The kernel separates the arguments by null bytes; here they are joined by blanks.
    EXPECT_STREQ(line, "/bin/sleep 1000 1");
    char owner[256];
    ASSERT_TRUE(GetProcessOwner(process.handle, owner, sizeof owner));
    // The user's name from the passwd database, its number only when it has no entry.
    const passwd* entry = getpwuid(geteuid());
    // The effective user, because that is the one the forked child runs as.
    const std::string user = entry ? entry->pw_name : std::to_string(geteuid());
    // Compares what follows the backslash: in "box\root" it is at 3, so the name starts at 4.
    // Without a backslash find gives npos, and npos + 1 wraps to 0, which compares the whole text.
    EXPECT_EQ(std::string(owner).substr(std::string(owner).find('\\') + 1), user) << owner;

    // The child started after us: its creation time is not before ours. The kernel counts
    // start times in clock ticks, and the units below a tick tell processes of one tick apart
    // without ordering them, so the order holds to the tick.
    LONGLONG ours = 0, theirs = 0;
    ASSERT_TRUE(GetProcessCreationTime(GetCurrentProcess(), ours));
    ASSERT_TRUE(GetProcessCreationTime(process.handle, theirs));
    // Creation times count units of 100 ns, 10,000,000 to a second. At 100 ticks a second a tick
    // is 100,000 units, so 30,000,007 and 30,000,003 both fall in tick 300.
    const LONGLONG unitsPerTick = 10000000 / sysconf(_SC_CLK_TCK);
    EXPECT_GE(theirs / unitsPerTick, ours / unitsPerTick);
}

// What needs the process itself gives nothing once it has ended; its parent and owner are those
// the open read, when it still ran.
TEST(LiveProcesses, AProcessThatEndsAfterItWasOpenedGivesNothing)
{
    Child child = Sleeper();
    // Kept apart because Reap resets the child's own copy to -1.
    const DWORD pid = child.Pid();
    Opened process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid));
    ASSERT_NE(process.handle, nullptr);
    kill(static_cast<pid_t>(pid), SIGKILL);
    // Killing alone would leave a zombie, which can still be opened, as the next test shows. Only
    // after the wait is the pid gone.
    child.Reap();

    EXPECT_TRUE(Modules(process.handle).empty());
    char line[400];
    EXPECT_FALSE(GetProcessCommandLine(process.handle, line, sizeof line));
    // Start values that the call has to replace: 7 is not the parent expected below.
    DWORD parent = 7;
    DWORD_PTR environment = 7;
    EXPECT_TRUE(GetProcessBasicInfo(process.handle, parent, environment));
    EXPECT_EQ(parent, static_cast<DWORD>(getpid()));
    // The handle never reaches a process that got the pid later.
    EXPECT_FALSE(TerminateProcess(process.handle, 0));
    // Clears the code left by the failed calls above, so that the one checked next comes from
    // OpenProcess.
    SetLastError(0);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_PROCESS);
}

TEST(LiveProcesses, AZombieHasNoModulesButCanBeQueried)
{
    // The program ends at once and nobody waits for it before the destructor does, so it stays a
    // zombie throughout the test.
    Child child({"/bin/true"}, {});
    const std::string stat = "/proc/" + std::to_string(child.Pid()) + "/stat";
    for (int i = 0; i < 5000; ++i) {
        std::ifstream in(stat);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        if (text.find(") Z ") != std::string::npos) break;
        usleep(1000);
    }
    Opened process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, child.Pid()));
    ASSERT_NE(process.handle, nullptr) << GetLastError();
    // A zombie has given up its memory, and with it its maps and command line. Its stat entry
    // stays until it is reaped, so the parent can still be read below.
    EXPECT_TRUE(Modules(process.handle).empty());
    char line[400];
    EXPECT_FALSE(GetProcessCommandLine(process.handle, line, sizeof line));
    DWORD parent = 0;
    DWORD_PTR environment = 0;
    EXPECT_TRUE(GetProcessBasicInfo(process.handle, parent, environment));
    EXPECT_EQ(parent, GetCurrentProcessId());
}

TEST(LiveProcesses, TerminateKillsThroughTheHandleWithTheRightToDoSo)
{
    Child child = Sleeper();
    Opened reader(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, child.Pid()));
    ASSERT_NE(reader.handle, nullptr);
    // The right is checked on the handle: the same user may kill this child, but not through a
    // handle opened only for queries. The child must survive this for the second handle to have
    // something to end.
    EXPECT_FALSE(TerminateProcess(reader.handle, 0xDEADBEEF));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    Opened killer(OpenProcess(PROCESS_TERMINATE, FALSE, child.Pid()));
    ASSERT_NE(killer.handle, nullptr);
    ASSERT_TRUE(TerminateProcess(killer.handle, 0xDEADBEEF));
    // Blocks until the child is dead, so the ASSERT before it matters: with the child still alive
    // this would wait for the sleep to run out.
    const int status = child.Reap();
    ASSERT_TRUE(WIFSIGNALED(status));
    // The exit code passed above does not come back; the wait status names the signal instead.
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(LiveProcesses, OwnProcessThroughThePseudoHandle)
{
    const std::vector<HMODULE> modules = Modules(GetCurrentProcess());
    ASSERT_FALSE(modules.empty());
    char own[MAX_PATH];
    // A null module stands for the program's own file.
    ASSERT_GT(GetModuleFileNameA(nullptr, own, MAX_PATH), 0u);
    EXPECT_EQ(own, Child::Link("/proc/self/exe"));
    EXPECT_EQ(FileName(GetCurrentProcess(), modules[0]), own);
    const int value = 0x5eed;
    int copy = 0;
    SIZE_T read = 0;
    ASSERT_TRUE(ReadProcessMemory(GetCurrentProcess(), &value, &copy, sizeof copy, &read));
    EXPECT_EQ(read, sizeof copy);
    EXPECT_EQ(copy, value);
    // Address 16 lies in the lowest page, which is normally not mapped. The read has to fail with
    // an error code and must not crash the test.
    EXPECT_FALSE(ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<LPCVOID>(16), &copy,
                                   sizeof copy, &read));
    EXPECT_EQ(GetLastError(), ERROR_PARTIAL_COPY);
    EXPECT_TRUE(CloseHandle(GetCurrentProcess()));
}

// Run by the next test as an unprivileged user against a root-owned child; skipped otherwise.
TEST(LiveUnprivileged, ARootProcessDeniesReadAndKill)
{
    // Set only in the command line that UnprivilegedUserIsDeniedARootProcess builds, so an
    // ordinary run skips this test.
    const char* pidText = std::getenv("VT_ROOT_CHILD");
    if (!pidText) GTEST_SKIP() << "run as an unprivileged user by the test below";
    const DWORD pid = static_cast<DWORD>(std::strtoul(pidText, nullptr, 10));
    const struct {
        DWORD access;
        DWORD error;  // 0: opens
    } cases[] = {
        {PROCESS_ALL_ACCESS, ERROR_ACCESS_DENIED},
        {PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, ERROR_ACCESS_DENIED},
        {PROCESS_TERMINATE, ERROR_ACCESS_DENIED},
        {PROCESS_QUERY_INFORMATION, 0},
    };
    // Denial comes at the open, not at the first use. Querying alone succeeds because it needs
    // only what /proc shows to other users.
    for (const auto& c : cases) {
        SetLastError(0);
        Opened process(OpenProcess(c.access, FALSE, pid));
        EXPECT_EQ(process.handle == nullptr, c.error != 0) << std::hex << c.access;
        // Read while the handle is still open, before its close could change the code. For the
        // last case it also shows that a successful open leaves the 0 in place.
        EXPECT_EQ(GetLastError(), c.error) << std::hex << c.access;
    }
    // Our own process stays open to us.
    EXPECT_FALSE(Modules(GetCurrentProcess()).empty());
}

TEST(LiveProcesses, UnprivilegedUserIsDeniedARootProcess)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to start a root-owned child";
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv";
    Child child = Sleeper();
    // A copy of this program where the other user can run it, whatever folder the build is in.
    char pattern[] = "/tmp/vt-unprivileged-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string copy = folder + "/test_linux";
    const std::string self = Child::Link("/proc/self/exe");
    ASSERT_EQ(std::system(("cp '" + self + "' '" + copy + "'").c_str()), 0);
    // mkdtemp makes the folder with mode 0700, which would keep the other user out.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    ASSERT_EQ(chmod(copy.c_str(), 0755), 0);
    // Runs this same program as user 65534 without root's groups, limited to the LiveUnprivileged
    // tests. The variable is what makes that run count: without it the test would be skipped, and
    // a skip also exits with 0.
    const std::string command = "VT_ROOT_CHILD=" + std::to_string(child.Pid()) +
                                " /usr/bin/setpriv --reuid=65534 --regid=65534 --clear-groups '" +
                                copy + "' --gtest_filter=LiveUnprivileged.* >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // Removed before the status is checked, so a failing run leaves no folder behind.
    std::system(("rm -rf '" + folder + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "rerun: " << command;
}

TEST(Errors, FormatMessageGivesTheSystemsTexts)
{
    const struct {
        DWORD code;
        const char* text;  // nullptr: none
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, "No such file or directory\r\n"},
        {ERROR_ACCESS_DENIED, "Permission denied\r\n"},
        {ERROR_NO_SUCH_PROCESS, "No such process\r\n"},
        {ERROR_INVALID_HANDLE, "Bad file descriptor\r\n"},
        {999999, nullptr},
    };
    for (const auto& c : cases) {
        char text[1023];
        const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, c.code,
                                            LANG_USER_DEFAULT, text, sizeof text, nullptr);
        if (!c.text) {
            EXPECT_EQ(length, 0u) << c.code;
            continue;
        }
        // The length leaves out the terminating null: "Permission denied\r\n" gives 19.
        EXPECT_EQ(length, std::strlen(c.text)) << c.code;
        EXPECT_STREQ(text, c.text);
    }
    // Too small for the text, and the result is then 0 rather than the length of a cut text.
    char small[4];
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small,
                             sizeof small, nullptr),
              0u);
    SetLastError(1234);
    EXPECT_EQ(GetLastError(), 1234u);
}

TEST(Files, ReadAFileThroughAHandle)
{
    char pattern[] = "/tmp/vt-file-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "0123456789", 10), 10);
    close(fd);

    // A failed open gives INVALID_HANDLE_VALUE here, not null as OpenProcess does, so Opened with
    // its null test is not used.
    HANDLE file = CreateFileA(pattern, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD high = 99;
    EXPECT_EQ(GetFileSize(file, &high), 10u);
    EXPECT_EQ(high, 0u);
    char bytes[16] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, bytes, 4, &read, nullptr));
    EXPECT_EQ(read, 4u);
    // Asks for 12 bytes with 6 left: the read goes on where the first one stopped, and a short
    // count at the end of the file is still success.
    ASSERT_TRUE(ReadFile(file, bytes + 4, 12, &read, nullptr));
    EXPECT_EQ(read, 6u);
    EXPECT_STREQ(bytes, "0123456789");
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_FALSE(ReadFile(file, bytes, 1, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    // Also prepares the next check, which opens the same name and must not find it.
    unlink(pattern);

    EXPECT_EQ(CreateFileA(pattern, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    char folder[MAX_PATH] = "x";
    EXPECT_EQ(GetWindowsDirectoryA(folder, MAX_PATH), 0u);
}

// Whatever the kernel's version, the version tests choose the newest tables: Windows 2000's
// numbers on the Linux platform, so the Linux lists and the newer pictures and device path.
TEST(Versions, ReportTheLinuxPlatformWithTheNewestTablesForAnyKernel)
{
    OSVERSIONINFOA info{};
    // The caller states the size of its structure first; the 8 bytes given at the end of this test
    // are refused.
    info.dwOSVersionInfoSize = sizeof info;
    ASSERT_TRUE(GetVersionExA(&info));
    EXPECT_EQ(info.dwPlatformId, VER_PLATFORM_LINUX);
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 0u);
    EXPECT_EQ(info.dwBuildNumber, 2195u);
    utsname names;
    ASSERT_EQ(uname(&names), 0);
    EXPECT_STREQ(info.szCSDVersion, names.release);
    // Major version in the low byte, minor in the next, build in the high word: 5 + 2195 * 65536 =
    // 143851525.
    EXPECT_EQ(GetVersion(), 5u | (2195u << 16));
    EXPECT_GT(LOBYTE(LOWORD(GetVersion())), 4);  // the newer handle pictures and device path
    OSVERSIONINFOA small{};
    small.dwOSVersionInfoSize = 8;
    EXPECT_FALSE(GetVersionExA(&small));
}

}  // namespace
