// The snapshot tool run as a command: exit code 2 on usage errors, and the live process,
// module and environment tables.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tools/snapshot/SnapshotFormat.h"

namespace {

// Reads to the end of the stream without asking for a size, which also suits /proc files, whose
// reported size is 0. Binary mode keeps NUL bytes; a file that can't be opened gives "".
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The exit code stays -1 when the tool could not be spawned or was ended by a signal, so it can't
// match an expected 0 or 2.
struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs the tool with its output and errors going to files, so that neither can block it; as
// the user uid when one is given (the test runs as root then).
ToolRun RunTool(const std::vector<std::string>& args, uid_t uid = static_cast<uid_t>(-1))
{
    // Named by our pid: the tests of this program run side by side.
    const std::string stem = ::testing::TempDir() + "vt_snapshot_" + std::to_string(getpid());
    const std::string outPath = stem + ".out";
    const std::string errPath = stem + ".err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    std::vector<std::string> all = {VT_SNAPSHOT_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    ToolRun run;
    pid_t pid = -1;
    if (uid != static_cast<uid_t>(-1)) {
        pid = fork();
        if (pid == 0) {
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
                setgroups(0, nullptr) != 0 || setresgid(uid, uid, uid) != 0 ||
                setresuid(uid, uid, uid) != 0)
                _exit(120);
            execv(VT_SNAPSHOT_TOOL, argv.data());
            _exit(121);
        }
        int status = 0;
        if (pid > 0 && waitpid(pid, &status, 0) == pid)
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    } else if (posix_spawn(&pid, VT_SNAPSHOT_TOOL, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = ReadFile(outPath);
    run.err = ReadFile(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    return run;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

}  // namespace

TEST(SnapshotTool, UsageErrorsGiveOneLineAndExitCode2)
{
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"modules"},
        {"modules", "abc"},
        {"modules", "-1"},
        {"modules", "0"},
        {"modules", "99999999999"},
        {"env", "4294967295"},  // no such process
        {"processes", "extra"},
        {"handles"},
        {"handles", "abc"},
        {"handles", "4294967295"},
        {"interrupts", "extra"},
        {"services", "1"},
        {"--version", "extra"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const std::string& a : args) shown += a + " ";
        const ToolRun run = RunTool(args);
        EXPECT_EQ(run.exitCode, 2) << shown;
        EXPECT_EQ(run.out, "") << shown;
        ASSERT_FALSE(run.err.empty()) << shown;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << shown << run.err;
    }
}

TEST(SnapshotTool, ProcessesListsThisTestWithItsCommandLine)
{
    const ToolRun run = RunTool({"processes"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Split(run.out, '\n');
    ASSERT_GT(lines.size(), 1u);
    EXPECT_EQ(lines[0],
              "pid\tparent_pid\tparent_valid\tname\tfull_name\towner\tdescription\tcommand_line\t"
              "cmdline_cut");

    std::string commandLine = ReadFile("/proc/self/cmdline");
    if (!commandLine.empty() && commandLine.back() == '\0') commandLine.pop_back();
    for (char& c : commandLine)
        if (c == '\0') c = ' ';
    bool found = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Split(lines[i], '\t');
        if (fields.empty() || fields[0] != std::to_string(getpid())) continue;
        found = true;
        ASSERT_EQ(fields.size(), 9u) << lines[i];
        EXPECT_EQ(fields[8], commandLine.size() > 399 ? "1" : "0");
        EXPECT_EQ(fields[1], std::to_string(getppid()));
        EXPECT_EQ(fields[3], "test_snapshot");
        EXPECT_EQ(fields[7], EscapeField(commandLine.substr(0, 399)));
    }
    EXPECT_TRUE(found) << "pid " << getpid() << " not listed";
}

TEST(SnapshotTool, ModulesOfThisTestStartWithItsExecutable)
{
    const ToolRun run = RunTool({"modules", std::to_string(getpid())});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<std::string> lines = Split(run.out, '\n');
    // A header and at least two modules, so that lines[1] below exists.
    ASSERT_GT(lines.size(), 2u);
    EXPECT_EQ(lines[0], "name\tfull_name\tbase\tsize\tentry_point\tdescription");
    EXPECT_EQ(Split(lines[1], '\t')[0], "test_snapshot");
    bool libc = false;
    for (const std::string& line : lines) {
        const std::vector<std::string> fields = Split(line, '\t');
        if (fields[0] == "libc.so.6") {
            libc = true;
            EXPECT_EQ(fields[2].size(), 18u) << line;  // 0x and 16 digits
        }
    }
    EXPECT_TRUE(libc) << run.out;
}

TEST(SnapshotTool, EnvironmentOfAChild)
{
    char* argv[] = {const_cast<char*>("/bin/sleep"), const_cast<char*>("600"), nullptr};
    // A line break in a value is part of it: no variable is made of what follows it.
    char* envp[] = {const_cast<char*>("VT_PROBE=tab\there"), const_cast<char*>("=C:=odd"),
                    const_cast<char*>("PLAIN"), const_cast<char*>("VT_LINES=x\r\nSPOOFED=1\n"),
                    nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp), 0);
    // The spawn returns while the kernel is still loading the program; wait until it sleeps.
    const std::string stat = "/proc/" + std::to_string(child) + "/stat";
    for (int i = 0; i < 5000; ++i) {
        const std::string text = ReadFile(stat);
        const size_t end = text.rfind(')');
        if (end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S') break;
        usleep(1000);
    }
    const ToolRun run = RunTool({"env", std::to_string(child)});
    const ToolRun json = RunTool({"--json", "env", std::to_string(child)});
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "variable\tvalue\nVT_PROBE\ttab\\there\n\t=C:=odd\n\tPLAIN\n"
              "VT_LINES\tx\\r\\nSPOOFED=1\\n\n");
    // JSON keeps the value as it is.
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const nlohmann::json document = nlohmann::json::parse(json.out);
    std::vector<std::string> variables;
    for (const auto& row : document.at("env")) variables.push_back(row.at("variable"));
    EXPECT_EQ(variables, (std::vector<std::string>{"VT_PROBE", "", "", "VT_LINES"})) << json.out;
    EXPECT_EQ(document.at("env").back().at("value"), "x\r\nSPOOFED=1\n");
}

// A process whose one variable is the text of the refusal is still read: the refusal comes from
// the rights, never from what the process put in its environment.
TEST(SnapshotTool, AnEnvironmentThatSaysTheRefusalIsShownAsItIs)
{
    char* argv[] = {const_cast<char*>("/bin/sleep"), const_cast<char*>("600"), nullptr};
    char* envp[] = {const_cast<char*>("<cannot open process>"), nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp), 0);
    const std::string environ = "/proc/" + std::to_string(child) + "/environ";
    // Until the exec has given it that environment.
    const std::string wanted = std::string(envp[0]) + '\0';
    for (int i = 0; i < 5000 && ReadFile(environ) != wanted; ++i) usleep(1000);
    const ToolRun run = RunTool({"env", std::to_string(child)});
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "variable\tvalue\n\t<cannot open process>\n");
}

TEST(SnapshotTool, HelpAndVersionPrintAndExit0)
{
    for (const char* option : {"--help", "-h"}) {
        const ToolRun run = RunTool({option});
        EXPECT_EQ(run.exitCode, 0) << option;
        EXPECT_EQ(run.err, "") << option;
        EXPECT_EQ(run.out.rfind("usage: vantorel-snapshot", 0), 0u) << run.out;
        for (const char* command : {"handles PID", "interrupts", "services", "Exit status"})
            EXPECT_NE(run.out.find(command), std::string::npos) << command;
    }
    const ToolRun version = RunTool({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The version note the build writes into the tool: four numbers.
    EXPECT_EQ(version.out.rfind("vantorel-snapshot ", 0), 0u) << version.out;
    EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '.'), 3) << version.out;
    EXPECT_EQ(version.out.find("0.0.0.0"), std::string::npos) << version.out;
}

namespace {

// A sleeping child whose command line has the length asked for (14 or more): sleep sums its
// arguments, so "600" (or "6000" for an odd length) and as many "0" as it takes.
class TSleeper {
public:
    explicit TSleeper(size_t length)
    {
        std::vector<std::string> args = {"/bin/sleep", length % 2 == 0 ? "600" : "6000"};
        for (size_t line = 14 + length % 2; line < length; line += 2) args.push_back("0");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&Pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) Pid = -1;
        // The spawn returns while the kernel still loads the program; wait until it sleeps.
        const std::string stat = "/proc/" + std::to_string(Pid) + "/stat";
        for (int i = 0; Pid > 0 && i < 5000; ++i) {
            const std::string text = ReadFile(stat);
            const size_t end = text.rfind(')');
            if (end != std::string::npos && end + 2 < text.size() && text[end + 2] == 'S') break;
            usleep(1000);
        }
    }
    ~TSleeper()
    {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
    pid_t Pid = -1;
};

const nlohmann::json* RecordOf(const nlohmann::json& records, pid_t pid)
{
    for (const nlohmann::json& record : records)
        if (record.at("pid") == pid) return &record;
    return nullptr;
}

}  // namespace

// The record keeps 399 characters of a command line; a longer one is marked as cut.
TEST(SnapshotTool, ACommandLineCutAtTheRecordsLimitIsMarked)
{
    const struct {
        size_t Length;
        bool Cut;
    } cases[] = {{14, false}, {399, false}, {400, true}, {2001, true}};
    std::vector<std::unique_ptr<TSleeper>> sleepers;
    for (const auto& c : cases) {
        sleepers.push_back(std::make_unique<TSleeper>(c.Length));
        ASSERT_GT(sleepers.back()->Pid, 0);
    }
    const ToolRun run = RunTool({"--json", "processes"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json records = nlohmann::json::parse(run.out).at("processes");
    for (size_t i = 0; i < sleepers.size(); ++i) {
        const nlohmann::json* record = RecordOf(records, sleepers[i]->Pid);
        ASSERT_NE(record, nullptr) << cases[i].Length;
        std::string line = ReadFile("/proc/" + std::to_string(sleepers[i]->Pid) + "/cmdline");
        line.pop_back();
        std::replace(line.begin(), line.end(), '\0', ' ');
        EXPECT_EQ(line.size(), cases[i].Length);
        EXPECT_EQ(record->at("cmdline_cut"), cases[i].Cut) << line.size();
        EXPECT_EQ(record->at("command_line"), line.substr(0, 399)) << line.size();
    }
}

// A machine running more processes than the soft limit of open files lets one program hold
// (each record keeps its process open): every process still gets its record, named.
TEST(SnapshotTool, MoreProcessesThanTheSoftLimitOfOpenFilesAllGetTheirRecords)
{
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    if (saved.rlim_max < 4096) GTEST_SKIP() << "the hard limit leaves no room to raise";
    std::vector<std::unique_ptr<TSleeper>> sleepers;
    for (int i = 0; i < 40; ++i) {
        sleepers.push_back(std::make_unique<TSleeper>(14));
        ASSERT_GT(sleepers.back()->Pid, 0);
    }
    rlimit low = saved;
    low.rlim_cur = 32;  // fewer than the processes: the sleepers alone are 40
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    const ToolRun run = RunTool({"--json", "processes"});
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json records = nlohmann::json::parse(run.out).at("processes");
    for (const auto& sleeper : sleepers) {
        const nlohmann::json* record = RecordOf(records, sleeper->Pid);
        ASSERT_NE(record, nullptr) << sleeper->Pid;
        EXPECT_EQ(record->at("name"), "sleep") << sleeper->Pid;
    }
}

// Another user's process: its details are refused, and the refusal is the document's "error"
// (the text form says it on standard error), with exit code 3 and no made-up record.
TEST(SnapshotTool, ARefusedReadIsAnErrorOfItsOwn)
{
    const uid_t nobody = 65534;
    const bool root = geteuid() == 0;
    if (!root && access("/proc/1/environ", R_OK) == 0) GTEST_SKIP() << "process 1 is readable";
    const uid_t as = root ? nobody : static_cast<uid_t>(-1);
    for (const char* command : {"env", "modules"}) {
        SCOPED_TRACE(command);
        const ToolRun json = RunTool({"--json", command, "1"}, as);
        EXPECT_EQ(json.exitCode, 3) << json.err;
        const nlohmann::json document = nlohmann::json::parse(json.out);
        EXPECT_EQ(document.at("error"), "cannot open process");
        EXPECT_TRUE(document.at(command).empty());
        const ToolRun text = RunTool({command, "1"}, as);
        EXPECT_EQ(text.exitCode, 3);
        EXPECT_EQ(text.out.find("cannot open process"), std::string::npos) << text.out;
        EXPECT_EQ(text.err, "vantorel-snapshot: cannot open process\n");
    }
}

// A kernel thread has no images: its module list is empty, and that is no refusal.
TEST(SnapshotTool, AKernelThreadHasNoModulesAndNoError)
{
    if (geteuid() != 0) GTEST_SKIP() << "an ordinary user cannot open a kernel thread";
    std::string kernelThread;
    std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
    while (dirent* entry = readdir(proc.get())) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = ReadFile("/proc/" + pid + "/stat");
        const size_t end = stat.rfind(") ");
        if (end == std::string::npos) continue;
        const std::vector<std::string> fields = Split(stat.substr(end + 2), ' ');
        // The ninth field after the name is the flags; PF_KTHREAD is 0x00200000.
        if (fields.size() > 6 && (std::stoull(fields[6]) & 0x00200000) && fields[0] != "Z") {
            kernelThread = pid;
            break;
        }
    }
    if (kernelThread.empty()) GTEST_SKIP() << "no kernel thread is visible here";
    const ToolRun run = RunTool({"--json", "modules", kernelThread});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_TRUE(document.at("modules").empty());
    EXPECT_FALSE(document.contains("error"));
}
