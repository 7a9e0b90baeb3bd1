// vantorel-snapshot lists every process that /proc lists at the same moment, each with a name,
// as root and as an unprivileged user. A process that started or ended between the two listings
// of /proc around the snapshot is not counted.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <sstream>
#include <string>

#include "tests/live/RunCommand.h"

#ifdef VT_SNAPSHOT_TOOL

namespace {

const char kSeparator[] = "--- snapshot ---";

// The pid directories of /proc, then the snapshot's table, then the directories again, all as
// one user (prefix: how to become that user, empty for ourselves).
bool ListAndSnapshot(const std::string& prefix, std::string& output)
{
    const std::string listing = "ls /proc";
    const std::string script = listing + "; echo '" + kSeparator + "'; " +
                               live::ShellQuote(VT_SNAPSHOT_TOOL) + " processes; echo '" +
                               kSeparator + "'; " + listing;
    return live::RunCommand(prefix + "sh -c " + live::ShellQuote(script), output);
}

std::set<unsigned long> PidsOf(const std::string& listing)
{
    std::set<unsigned long> pids;
    std::istringstream words(listing);
    for (std::string word; words >> word;)
        if (word.find_first_not_of("0123456789") == std::string::npos)
            pids.insert(std::stoul(word));
    return pids;
}

void ExpectEveryPidNamed(const std::string& prefix)
{
    std::string output;
    ASSERT_TRUE(ListAndSnapshot(prefix, output)) << output;
    // The separator on a line of its own: the shell's own row shows it inside its command line.
    const std::string separator = "\n" + std::string(kSeparator) + "\n";
    const size_t first = output.find(separator);
    const size_t second = output.find(separator, first + 1);
    ASSERT_NE(second, std::string::npos) << output;
    const std::set<unsigned long> before = PidsOf(output.substr(0, first));
    const std::set<unsigned long> after = PidsOf(output.substr(second + separator.size()));

    std::set<unsigned long> named;
    const size_t tableStart = first + separator.size();
    std::istringstream table(output.substr(tableStart, second + 1 - tableStart));
    std::string line;
    std::getline(table, line);  // the header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string pid, parent, valid, name;
        std::getline(fields, pid, '\t');
        std::getline(fields, parent, '\t');
        std::getline(fields, valid, '\t');
        std::getline(fields, name, '\t');
        if (name != "<cannot get process image name>") named.insert(std::stoul(pid));
    }
    int seen = 0;
    for (unsigned long pid : before) {
        if (!after.count(pid)) continue;
        EXPECT_TRUE(named.count(pid)) << "pid " << pid << " has no named row";
        ++seen;
    }
    EXPECT_GE(seen, 2);
}

}  // namespace

TEST(EveryPid, SnapshotNamesEveryProcessThatProcListsAsThisUser)
{
    ExpectEveryPidNamed("");
}

TEST(EveryPid, SnapshotNamesEveryProcessThatProcListsAsAnUnprivilegedUser)
{
    if (geteuid() != 0) GTEST_SKIP() << "not root: this run is the unprivileged one already";
    const std::string nobody = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
    std::string output;
    if (!live::RunCommand(nobody + "true", output))
        GTEST_SKIP() << "cannot become an unprivileged user with setpriv";
    if (!live::RunCommand(nobody + "test -x " + live::ShellQuote(VT_SNAPSHOT_TOOL), output))
        GTEST_SKIP() << "the unprivileged user cannot run " << VT_SNAPSHOT_TOOL;
    ExpectEveryPidNamed(nobody);
}

#endif
