// The JSON form of the snapshot tool: every command's output is one document that the JSON
// library parses, with the fields of the text form, numbers as numbers and texts intact.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tools/snapshot/SnapshotJson.h"

using namespace std::string_literals;

namespace {

// The tool's standard output for these arguments, and its exit code.
std::string RunTool(const std::string& arguments, int& exitCode)
{
    std::string output;
    // The command goes through the shell, which splits arguments at spaces. Only standard output
    // is captured.
    FILE* pipe = popen((std::string(VT_SNAPSHOT_TOOL) + " " + arguments).c_str(), "r");
    // On this path exitCode keeps the caller's value, so callers start it at -1.
    if (!pipe) return output;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    // The pipe has been read to its end before pclose waits for the tool, so a long output cannot
    // leave it blocked on a full pipe. A tool ended by a signal gives -1.
    const int status = pclose(pipe);
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return output;
}

// Runs the tool without --json and splits the first line of its output at tabs, which gives the
// column names in order.
std::vector<std::string> TextColumns(const std::string& arguments)
{
    int exitCode = -1;
    const std::string text = RunTool(arguments, exitCode);
    std::vector<std::string> columns;
    std::istringstream header(text.substr(0, text.find('\n')));
    for (std::string column; std::getline(header, column, '\t');) columns.push_back(column);
    return columns;
}

}  // namespace

TEST(SnapshotJson, EveryCommandIsOneDocumentWithTheFieldsOfTheTextForm)
{
    char* argv[] = {const_cast<char*>("/bin/sleep"), const_cast<char*>("600"), nullptr};
    // The value holds a tab, quotes, a backslash and a byte that is not UTF-8, so the env document
    // parses only if the tool escapes or replaces them.
    char* envp[] = {const_cast<char*>("VT_PROBE=tab\there \"quoted\" \\ \xff"), nullptr};
    pid_t child = -1;
    ASSERT_EQ(posix_spawn(&child, argv[0], nullptr, nullptr, argv, envp), 0);
    usleep(200000);  // let the kernel finish loading the program

    const std::string self = std::to_string(getpid());
    const struct {
        std::string arguments;
        // The one member the document must have; its value is the array of records.
        const char* key;
        const char* numberField;  // a field that must be a JSON number
    } commands[] = {
        {"processes", "processes", "pid"},
        {"modules " + self, "modules", "size"},
        {"dlls", "dlls", "refs"},
        {"drivers", "drivers", "size"},
        {"env " + std::to_string(child), "env", nullptr},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.arguments);
        int exitCode = -1;
        const std::string output = RunTool("--json " + c.arguments, exitCode);
        ASSERT_EQ(exitCode, 0);
        // ordered_json keeps members in the order of the text. Plain json sorts them by name, and
        // the comparison with the columns would then fail.
        const nlohmann::ordered_json document = nlohmann::ordered_json::parse(output);
        ASSERT_TRUE(document.is_object());
        ASSERT_EQ(document.size(), 1u);
        const nlohmann::ordered_json& records = document.at(c.key);
        ASSERT_TRUE(records.is_array());
        if (std::string(c.key) == "drivers" && records.empty()) continue;  // addresses hidden
        ASSERT_FALSE(records.empty());
        // This is a second run of the tool, so its rows may differ from the JSON ones; only the
        // names in the header are compared.
        const std::vector<std::string> columns = TextColumns(c.arguments);
        for (const auto& record : records) {
            std::vector<std::string> fields;
            for (const auto& [name, value] : record.items()) fields.push_back(name);
            ASSERT_EQ(fields, columns);
            // The env command has a null numberField, since it has no field to check as a number.
            if (c.numberField) {
                EXPECT_TRUE(record.at(c.numberField).is_number_unsigned());
            }
        }
    }
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST(SnapshotJson, ProcessesHoldThisTestWithTypedFields)
{
    int exitCode = -1;
    // Here --json follows the command, while the other calls put it first: both orders must work.
    const auto document = nlohmann::json::parse(RunTool("processes --json", exitCode));
    ASSERT_EQ(exitCode, 0);
    bool found = false;
    for (const auto& record : document.at("processes")) {
        if (record.at("pid") != getpid()) continue;
        found = true;
        EXPECT_EQ(record.at("parent_pid"), getppid());
        EXPECT_TRUE(record.at("parent_valid").is_boolean());
        EXPECT_EQ(record.at("name"), "test_snapshot");
    }
    EXPECT_TRUE(found);

    // The users of a library are its pids, as numbers.
    const auto dlls = nlohmann::json::parse(RunTool("--json dlls", exitCode));
    bool libc = false;
    for (const auto& dll : dlls.at("dlls")) {
        if (dll.at("name") != "libc.so.6") continue;
        libc = true;
        ASSERT_TRUE(dll.at("pids").is_array());
        // A library used by three processes must have refs 3 and three entries in pids.
        EXPECT_EQ(dll.at("pids").size(), dll.at("refs").get<size_t>());
    }
    EXPECT_TRUE(libc);
}

TEST(SnapshotJson, TextsAreEscapedAndBytesThatAreNotUtf8Replaced)
{
    // The column names pair by position with the fields of each row pushed below, so both must
    // keep the same order.
    TSnapshotTable table{"things", {"text", "number", "flag", "numbers"}, {}, {}};
    // The s suffix keeps all 8 characters of the text with the NUL; a plain literal would end at
    // "nul".
    const std::string texts[] = {"tab\there", "quote \" and \\ backslash", "nul\0byte"s,
                                 "caf\xC3\xA9", "\x1b[0m"};
    for (const std::string& text : texts)
        table.Rows.push_back({TSnapshotField::Of(text),
                              TSnapshotField::OfNumber(18446744073709551615ull),
                              TSnapshotField::OfFlag(false), TSnapshotField::OfNumbers({1, 2})});
    // This row goes last, so that records[i] still matches texts[i] and records.back() is the one
    // with the bad byte.
    table.Rows.push_back({TSnapshotField::Of("bad \xff byte"), TSnapshotField::OfNumber(0),
                          TSnapshotField::OfFlag(true), TSnapshotField::OfNumbers({})});
    std::ostringstream out;
    WriteJsonTable(out, table);
    const auto document = nlohmann::json::parse(out.str());
    const auto& records = document.at("things");
    ASSERT_EQ(records.size(), std::size(texts) + 1);
    for (size_t i = 0; i < std::size(texts); ++i) {
        EXPECT_EQ(records[i].at("text"), texts[i]);
        EXPECT_EQ(records[i].at("number"), 18446744073709551615ull);
        EXPECT_EQ(records[i].at("flag"), false);
        EXPECT_EQ(records[i].at("numbers"), nlohmann::json::array({1, 2}));
    }
    // The single byte FF becomes U+FFFD, three bytes in UTF-8, and the text around it stays.
    EXPECT_EQ(records.back().at("text"), "bad \xEF\xBF\xBD byte");
    // An empty list must still be written as a member, or at() would throw.
    EXPECT_TRUE(records.back().at("numbers").empty());
}
