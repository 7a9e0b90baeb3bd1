// The layer's caches over the live machine: a process that execs and a pid that a new process
// takes over are read anew, however soon after the old one was read.
#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/linux/ProcessObject.h"
#include "tests/linux/ImageFiles.h"

namespace {

std::string Link(const std::string& path)
{
    char target[PATH_MAX + 1];
    const ssize_t n = readlink(path.c_str(), target, PATH_MAX);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : "";
}

std::string Slurp(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

// A child running a program, its standard input a pipe the test writes to; killed and reaped at
// the end.
class Child {
public:
    explicit Child(std::vector<std::string> argv)
    {
        int input[2];
        if (pipe(input) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(input[0], 0);
            close(input[0]);
            close(input[1]);
            std::vector<char*> args;
            for (auto& a : argv) args.push_back(a.data());
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(input[0]);
        input_ = input[1];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (input_ >= 0) close(input_);
        End();
    }

    DWORD Pid() const { return static_cast<DWORD>(pid_); }
    std::string Dir() const { return "/proc/" + std::to_string(pid_); }
    void Write(const std::string& text) const
    {
        ASSERT_EQ(write(input_, text.data(), text.size()), ssize_t(text.size()));
    }
    void End()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Waits until the child runs the program (its exe is that file), asleep with its C library
    // mapped: the loader has mapped every library by then.
    bool WaitUntilAsleepIn(const std::string& exe) const
    {
        for (int i = 0; i < 5000; ++i) {
            if (Link(Dir() + "/exe") == exe &&
                Slurp(Dir() + "/stat").find(") S ") != std::string::npos &&
                Slurp(Dir() + "/maps").find("/libc.so") != std::string::npos)
                return true;
            usleep(1000);
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
};

std::string Resolved(const char* path)
{
    char resolved[PATH_MAX];
    return realpath(path, resolved) ? resolved : path;
}

// The lowest address of a path in a process's maps, read plainly.
uint64_t LowestAddress(DWORD pid, const std::string& path)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    uint64_t lowest = UINT64_MAX;
    while (std::getline(maps, line)) {
        if (line.size() < path.size() || line.compare(line.size() - path.size(), path.size(), path))
            continue;
        const uint64_t start = std::stoull(line.substr(0, line.find('-')), nullptr, 16);
        lowest = std::min(lowest, start);
    }
    return lowest;
}

struct Seen {
    std::string Path;
    uint64_t Base = 0, Entry = 0;
};

// The first module as the system-information layer reads it: a handle of its own for each call.
Seen FirstModule(DWORD pid)
{
    Seen seen;
    HMODULE module = nullptr;
    DWORD needed = 0;
    HANDLE process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    if (!process) return seen;
    const bool listed = EnumProcessModules(process, &module, sizeof module, &needed);
    CloseHandle(process);
    if (!listed) return seen;
    process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    char path[MAX_PATH] = {};
    if (GetModuleFileNameExA(process, module, path, MAX_PATH)) seen.Path = path;
    CloseHandle(process);
    process = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    MODULEINFO info{};
    if (GetModuleInformation(process, module, &info, sizeof info)) {
        seen.Base = reinterpret_cast<uint64_t>(info.lpBaseOfDll);
        seen.Entry = reinterpret_cast<uint64_t>(info.EntryPoint);
    }
    CloseHandle(process);
    return seen;
}

void ExpectRuns(const Seen& seen, DWORD pid, const std::string& exe)
{
    EXPECT_EQ(seen.Path, exe);
    EXPECT_EQ(seen.Base, LowestAddress(pid, exe));
    EXPECT_EQ(seen.Entry, ExpectedEntry(exe, seen.Base));
}

// With address randomisation off both programs load at the same address, so the old program's
// code start lies in the new one's image too: the kept handle still lists nothing.
TEST(CachedImagesLive, AProcessThatExecsShowsItsNewProgramAtOnce)
{
    const std::vector<std::string> script = {"/bin/sh", "-c", "read line; exec /bin/sleep 1000"};
    for (const bool randomised : {true, false}) {
        SCOPED_TRACE(randomised ? "randomised" : "at fixed addresses");
        std::vector<std::string> argv = script;
        if (!randomised) argv.insert(argv.begin(), {"/usr/bin/setarch", "-R"});
        Child child(argv);
        const std::string shell = Resolved("/bin/sh"), sleeper = Resolved("/bin/sleep");
        ASSERT_TRUE(child.WaitUntilAsleepIn(shell));
        ExpectRuns(FirstModule(child.Pid()), child.Pid(), shell);
        // A record's handle, opened on the shell and kept.
        HANDLE held = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, child.Pid());
        ASSERT_NE(held, nullptr);

        // Same pid, same start time, another program.
        child.Write("go\n");
        ASSERT_TRUE(child.WaitUntilAsleepIn(sleeper));
        ExpectRuns(FirstModule(child.Pid()), child.Pid(), sleeper);
        // The kept handle lists no module of the new program as the shell's.
        HMODULE module = nullptr;
        DWORD needed = 0;
        EXPECT_FALSE(EnumProcessModules(held, &module, sizeof module, &needed));
        CloseHandle(held);
    }
}

// Makes the next process get pid; false when the kernel does not let us choose.
bool NextPidWillBe(DWORD pid)
{
    const int fd = open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string text = std::to_string(pid - 1);
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    return written;
}

TEST(CachedImagesLive, APidTakenOverByANewProcessShowsTheNewOne)
{
    const std::string sleeper = Resolved("/bin/sleep"), shell = Resolved("/bin/sh");
    auto first = std::make_unique<Child>(std::vector<std::string>{"/bin/sleep", "1000"});
    const DWORD pid = first->Pid();
    ASSERT_TRUE(first->WaitUntilAsleepIn(sleeper));
    ExpectRuns(FirstModule(pid), pid, sleeper);
    HANDLE old = OpenProcess(PROCESS_ALL_ACCESS, FALSE, pid);
    ASSERT_NE(old, nullptr);

    // Gone: its pid opens nothing, although the layer has just had it open.
    first->End();
    SetLastError(0);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, pid), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_PROCESS);

    // Another program on the same pid, as soon as the kernel gives it out again.
    std::unique_ptr<Child> second;
    for (int attempt = 0; attempt < 20 && !second; ++attempt) {
        if (!NextPidWillBe(pid)) break;
        second = std::make_unique<Child>(std::vector<std::string>{"/bin/sh", "-c", "read line"});
        if (second->Pid() != pid) second.reset();
    }
    if (!second) {
        CloseHandle(old);
        GTEST_SKIP() << "cannot give pid " << pid << " to a new process here";
    }
    ASSERT_TRUE(second->WaitUntilAsleepIn(shell));
    ExpectRuns(FirstModule(pid), pid, shell);

    // The old handle still names the process that has gone.
    HMODULE module = nullptr;
    DWORD needed = 0;
    EXPECT_FALSE(EnumProcessModules(old, &module, sizeof module, &needed));
    EXPECT_FALSE(TerminateProcess(old, 0));
    CloseHandle(old);
}

}  // namespace
