// The snapshot tool run as a command: exit code 2 on usage errors, and the live process,
// module and environment tables.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tools/snapshot/SnapshotFormat.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct ToolRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs the tool with its output and errors going to files, so that neither can block it.
ToolRun RunTool(const std::vector<std::string>& args)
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
    if (posix_spawn(&pid, VT_SNAPSHOT_TOOL, &actions, nullptr, argv.data(), environ) == 0) {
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
              "pid\tparent_pid\tparent_valid\tname\tfull_name\towner\tdescription\tcommand_line");

    std::string commandLine = ReadFile("/proc/self/cmdline");
    if (!commandLine.empty() && commandLine.back() == '\0') commandLine.pop_back();
    for (char& c : commandLine)
        if (c == '\0') c = ' ';
    bool found = false;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string> fields = Split(lines[i], '\t');
        // Empty trailing fields leave getline short; every record has eight.
        if (fields.empty() || fields[0] != std::to_string(getpid())) continue;
        found = true;
        ASSERT_EQ(fields.size(), 8u) << lines[i];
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
