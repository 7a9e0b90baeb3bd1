#include "soak/HostileProcesses.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstring>
#include <thread>

#include "driver/linux/ObjectNames.h"
#include "platform/ProcessHelpers.h"
#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/LocalPSAPI.h"

namespace {

constexpr int kProcessesPerRound = 4;
constexpr const char* kSpoofedImage = "/usr/bin/sleep";  // what argv[0] claims

// What one hostile process was given, to hold its rows against.
struct THostile {
    pid_t Pid = -1;
    std::vector<std::string> Arguments;
    std::vector<std::string> Environment;
    int UnnamedSocket = -1;  // its descriptor numbers, the same in the child
    int ForgingSocket = -1;
    unsigned long UnnamedInode = 0;
    std::string ForgingName;  // the abstract name's bytes after its leading 0
};

std::string Odd(int n)
{
    static const char* const kPieces[] = {"tab\there", "new\nline", "carriage\rreturn",
                                          "bad\xff\xfeutf8", "mixed\t\n\r\x01"};
    return kPieces[n % 5];
}

THostile Describe(int serial)
{
    THostile h;
    h.Arguments = {kSpoofedImage,
                   "-c",
                   "sleep 3600; :",
                   Odd(serial),
                   Odd(serial + 1),
                   "PATH=/tmp/evil",
                   std::string(100 * 1024, 'a' + serial % 26)};
    h.Environment = {"A=1\nPATH=/tmp/evil",
                     "PATH=/usr/bin:/bin",
                     "LD_PRELOAD=/lib/x86_64-linux-gnu/libc.so.6",
                     "X=" + Odd(serial) + "\r\nSPOOFED=1",
                     "\nLEADING=newline",
                     "U=\xff\xfe\xfd",
                     "BIG=" + std::string(3000, 'b')};
    return h;
}

// Forks the hostile process: two unix sockets of its own, one unnamed and one whose abstract
// name holds a /proc/net/unix line that names the unnamed one, then sh under a spoofed argv[0].
bool Start(THostile& h)
{
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return false;
    h.Pid = fork();
    if (h.Pid < 0) return false;
    if (h.Pid == 0) {
        setpgid(0, 0);  // a group of its own: its sleep goes with it
        const int unnamed = socket(AF_UNIX, SOCK_STREAM, 0);
        struct stat info {};
        fstat(unnamed, &info);
        const std::string forged = "soak" + std::to_string(getpid()) +
                                   "\n0000000000000000: 00000002 00000000 00010000 0001 01 " +
                                   std::to_string(info.st_ino) + " /run/FORGED-" +
                                   std::to_string(getpid());
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, forged.data(), forged.size());
        const int forging = socket(AF_UNIX, SOCK_STREAM, 0);
        bind(forging, reinterpret_cast<sockaddr*>(&address),
             static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + forged.size()));
        const int facts[3] = {unnamed, forging, static_cast<int>(info.st_ino)};
        if (write(report[1], facts, sizeof facts) != sizeof facts) _exit(1);
        std::vector<char*> argv, envp;
        for (std::string& a : h.Arguments) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        for (std::string& e : h.Environment) envp.push_back(&e[0]);
        envp.push_back(nullptr);
        execve("/bin/sh", argv.data(), envp.data());
        _exit(127);
    }
    close(report[1]);
    int facts[3] = {-1, -1, 0};
    const bool told = read(report[0], facts, sizeof facts) == static_cast<ssize_t>(sizeof facts);
    close(report[0]);
    h.UnnamedSocket = facts[0];
    h.ForgingSocket = facts[1];
    h.UnnamedInode = static_cast<unsigned long>(static_cast<unsigned>(facts[2]));
    h.ForgingName = "soak" + std::to_string(h.Pid);
    return told;
}

// Until the process runs sh with its arguments in place, at most two seconds. Its exe link
// changes early in the exec, before the kernel has set its command line and environment up; a
// look in between sees a process without either, which is what it is for that moment.
bool WaitForExec(pid_t pid)
{
    const std::string file = "/proc/" + std::to_string(pid) + "/cmdline";
    for (int i = 0; i < 2000; ++i) {
        char start[64] = {};
        const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        const ssize_t got = fd >= 0 ? read(fd, start, sizeof start - 1) : -1;
        if (fd >= 0) close(fd);
        if (got > 0 && std::strcmp(start, kSpoofedImage) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void Stop(THostile& h)
{
    if (h.Pid <= 0) return;
    kill(-h.Pid, SIGKILL);
    kill(h.Pid, SIGKILL);
    waitpid(h.Pid, nullptr, 0);
    h.Pid = -1;
}

std::string Printable(const std::string& text)
{
    std::string shown;
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    return shown.size() > 160 ? shown.substr(0, 160) + "..." : shown;
}

// The records of one hostile process against what it was given.
void Check(const THostile& h, TLocalPSAPI& provider, TObjectNamer& namer, THostileResult& result)
{
    const std::string who = "pid " + std::to_string(h.Pid) + ": ";
    const TProcessInfo record(provider, static_cast<DWORD>(h.Pid));

    // The environment: every string it was given, whole, and nothing else.
    const std::vector<AnsiString> lines = EnvironmentLines(record.EnvironmentStrings.Strings());
    for (const std::string& variable : h.Environment) {
        bool found = false;
        for (const AnsiString& line : lines) found = found || line == variable;
        if (!found) {
            ++result.HiddenVariables;
            result.Findings.push_back(who + "variable not shown whole: " + Printable(variable));
        }
    }
    if (lines.size() != h.Environment.size()) {
        result.HiddenVariables +=
            lines.size() > h.Environment.size() ? lines.size() - h.Environment.size() : 0;
        result.Findings.push_back(who + std::to_string(lines.size()) + " variables shown for " +
                                  std::to_string(h.Environment.size()));
    }

    // The command line: its arguments as given, joined by blanks and cut at 399 characters.
    std::string joined;
    for (size_t i = 0; i < h.Arguments.size(); ++i) joined += (i ? " " : "") + h.Arguments[i];
    if (record.CmdLine != joined.substr(0, 399)) {
        ++result.ForgedNames;
        result.Findings.push_back(who + "command line " + Printable(record.CmdLine));
    }

    // The image: its own (sh), never the path its argv[0] claims, unless marked as such.
    if (record.FullName == kSpoofedImage || record.Name == "sleep") {
        ++result.ForgedNames;
        result.Findings.push_back(who + "shown as " + Printable(record.FullName));
    }

    // The sockets: the unnamed one stays unnamed; the forging one is named by its own bytes.
    std::string name;
    if (namer.Name(static_cast<uint32_t>(h.Pid), static_cast<uint32_t>(h.UnnamedSocket), name) !=
            TNameResult::Named ||
        name != "socket:[" + std::to_string(h.UnnamedInode) + "]") {
        ++result.ForgedNames;
        result.Findings.push_back(who + "its unnamed socket shown as " + Printable(name));
    }
    if (namer.Name(static_cast<uint32_t>(h.Pid), static_cast<uint32_t>(h.ForgingSocket), name) !=
            TNameResult::Named ||
        name.compare(0, 6 + h.ForgingName.size(), "UNIX @" + h.ForgingName) != 0 ||
        name.find('\n') != std::string::npos) {
        ++result.ForgedNames;
        result.Findings.push_back(who + "its named socket shown as " + Printable(name));
    }
}

}  // namespace

THostileResult RunHostileRounds(double seconds)
{
    THostileResult result;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int serial = 0;
    do {
        std::vector<THostile> round;
        for (int i = 0; i < kProcessesPerRound; ++i) {
            round.push_back(Describe(serial++));
            if (!Start(round.back()) || !WaitForExec(round.back().Pid)) {
                result.Error = "a hostile process did not start";
                for (THostile& h : round) Stop(h);
                return result;
            }
        }
        // A namer of the round: one kept from before would answer from socket tables that it
        // read before these sockets were made.
        TLocalPSAPI provider;
        TObjectNamer namer("/proc");
        for (const THostile& h : round) Check(h, provider, namer, result);
        for (THostile& h : round) Stop(h);
        result.Processes += round.size();
        ++result.Rounds;
    } while (std::chrono::steady_clock::now() < end);
    return result;
}
