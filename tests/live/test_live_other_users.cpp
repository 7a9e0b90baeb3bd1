// What an unprivileged user sees of other users' processes through vantorel-snapshot: the
// environment of another user's process is refused in so many words, and a /proc mounted with
// hidepid=2 shows the user's own processes only, without an error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/live/LiveChild.h"
#include "tests/live/RunCommand.h"

#ifdef VT_SNAPSHOT_TOOL

namespace {

const std::string kNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";

// Why uid 65534 cannot run the tool here, or "" when it can.
std::string WhyNobodyCannotRunTheTool()
{
    if (geteuid() != 0) return "not root: cannot start processes as another user";
    std::string output;
    if (!live::RunCommand(kNobody + "true", output))
        return "cannot become an unprivileged user with setpriv";
    if (!live::RunCommand(kNobody + "test -x " + live::ShellQuote(VT_SNAPSHOT_TOOL), output))
        return std::string("the unprivileged user cannot run ") + VT_SNAPSHOT_TOOL;
    return "";
}

std::vector<std::vector<std::string>> RowsOf(const std::string& table)
{
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
        rows.push_back(fields);
    }
    return rows;
}

}  // namespace

TEST(OtherUsers, AnotherUsersEnvironmentIsRefusedAndOnesOwnIsShown)
{
    const std::string why = WhyNobodyCannotRunTheTool();
    if (!why.empty()) GTEST_SKIP() << why;
    live::LiveChild rootsChild({"/bin/sleep", "60"});
    ASSERT_TRUE(rootsChild.Ready());
    const std::string tool = live::ShellQuote(VT_SNAPSHOT_TOOL);

    // The refusal is the tool's exit status 3 (and its message), never a row of variables.
    std::string output;
    ASSERT_TRUE(live::RunCommand(kNobody + tool + " env " + std::to_string(rootsChild.Pid()) +
                                     " 2>/dev/null; echo \"status $?\"",
                                 output))
        << output;
    EXPECT_EQ(output, "variable\tvalue\nstatus 3\n");

    // The shell becomes the tool under the same pid, so the tool reads its own environment.
    ASSERT_TRUE(live::RunCommand(
        kNobody + "env -i VT_MINE=1 sh -c " + live::ShellQuote("exec " + tool + " env $$"), output))
        << output;
    EXPECT_NE(output.find("\nVT_MINE\t1\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("<cannot open process>"), std::string::npos) << output;

    // Root reads the same child's environment.
    ASSERT_TRUE(live::RunCommand(tool + " env " + std::to_string(rootsChild.Pid()), output));
    EXPECT_EQ(output.find("<cannot open process>"), std::string::npos) << output;
}

TEST(OtherUsers, AHidepidProcShowsOnlyTheUsersOwnProcessesWithoutAnError)
{
    const std::string why = WhyNobodyCannotRunTheTool();
    if (!why.empty()) GTEST_SKIP() << why;
    // A private mount namespace, so the machine's own /proc keeps its options.
    const std::string privateProc =
        "unshare --mount --propagation private sh -c "
        "'mount -t proc -o hidepid=2 proc /proc && exec \"$0\" \"$@\"' ";
    std::string output;
    if (!live::RunCommand(privateProc + "true", output))
        GTEST_SKIP() << "cannot mount a hidepid=2 /proc in a private mount namespace here";
    live::LiveChild rootsChild({"/bin/sleep", "60"});
    ASSERT_TRUE(rootsChild.Ready());

    ASSERT_TRUE(live::RunCommand(
        privateProc + kNobody + "sh -c " +
            live::ShellQuote("exec " + live::ShellQuote(VT_SNAPSHOT_TOOL) + " processes"),
        output))
        << output;
    bool ownRow = false;
    for (const std::vector<std::string>& row : RowsOf(output)) {
        ASSERT_GE(row.size(), 6u) << output;
        if (row[0] == "0") continue;  // the idle task, which every listing begins with
        EXPECT_NE(row[0], std::to_string(rootsChild.Pid())) << "root's child is hidden";
        EXPECT_NE(row[0], "1") << "pid 1 is hidden";
        const std::string owner = row[5];
        // Another test's short-lived process of the same user may end while it is read: it
        // then has no owner, or its placeholder.
        if (owner.empty() || owner == "<cannot get process owner>") continue;
        // The text form writes the backslash doubled; the user is after the last one.
        const std::string user = owner.substr(owner.rfind('\\') + 1);
        EXPECT_TRUE(user == "nobody" || user == "65534") << "pid " << row[0] << ": " << owner;
        if (row[3] == "vantorel-snapshot") ownRow = true;
    }
    EXPECT_TRUE(ownRow) << output;
}

#endif
