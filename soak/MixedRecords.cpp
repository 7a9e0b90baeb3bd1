#include "soak/MixedRecords.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <map>

#include "platform/linux/ProcessShownName.h"
#include "program/sysinfo/Snapshots.h"
#include "program/sysinfo/UsedDLLs.h"

namespace {

// What /proc says of one process, read here without the code under test.
struct TProcTruth {
    unsigned long long StartTicks = 0;
    unsigned long ParentPid = 0;
    std::string Command;      // the short name between the parentheses of stat
    std::string Exe;          // empty when the link cannot be read
    std::string CommandLine;  // the arguments joined by blanks
};

bool ReadText(const std::string& path, std::string& text)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text.clear();
    char buffer[65536];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(got));
    close(fd);
    return got == 0;
}

bool ReadTruth(unsigned long pid, TProcTruth& truth)
{
    const std::string dir = "/proc/" + std::to_string(pid);
    std::string stat;
    if (!ReadText(dir + "/stat", stat)) return false;
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    const size_t open = stat.find('(');
    if (open == std::string::npos || open > close) return false;
    truth.Command = stat.substr(open + 1, close - open - 1);
    // After the command: state (3), parent (4) ... start time (22).
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < stat.size()) {
        size_t end = stat.find(' ', at);
        if (end == std::string::npos) end = stat.size();
        fields.push_back(stat.substr(at, end - at));
        at = end + 1;
    }
    if (fields.size() < 20) return false;
    truth.ParentPid = std::strtoul(fields[1].c_str(), nullptr, 10);
    truth.StartTicks = std::strtoull(fields[19].c_str(), nullptr, 10);
    char link[4097];
    const ssize_t length = readlink((dir + "/exe").c_str(), link, sizeof link - 1);
    truth.Exe = length > 0 ? std::string(link, size_t(length)) : std::string();
    std::string arguments;
    if (ReadText(dir + "/cmdline", arguments)) {
        while (!arguments.empty() && arguments.back() == '\0') arguments.pop_back();
        for (char& c : arguments)
            if (c == '\0') c = ' ';
    }
    truth.CommandLine = arguments;
    return true;
}

std::map<unsigned long, TProcTruth> ReadAllTruths()
{
    std::map<unsigned long, TProcTruth> truths;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
            const unsigned long pid = std::strtoul(entry->d_name, nullptr, 10);
            TProcTruth truth;
            if (ReadTruth(pid, truth)) truths[pid] = truth;
        }
        closedir(proc);
    }
    return truths;
}

// A value the record may show: what the process had before or after the round (an exec in
// between changes it), or a cut of it.
bool Matches(const std::string& shown, const std::string& before, const std::string& after,
             bool cutAllowed)
{
    for (const std::string* truth : {&before, &after}) {
        if (shown == *truth) return true;
        if (cutAllowed && !shown.empty() && truth->compare(0, shown.size(), shown) == 0)
            return true;
    }
    return false;
}

// The names a record may give a process: its image's path or base name, or, where the image
// cannot be read, its short name as ps shows it (in brackets for a kernel thread) or the first
// word of its command line, marked as such. A kernel worker's short name ends in the work it does
// now ("kworker/9:0-events"), which changes from moment to moment: only the worker is compared.
// A kernel worker's name without the work it does now: "kworker/9:0-events" and
// "kworker/11:1H+kblockd" are the workers "kworker/9:0" and "kworker/11:1H".
std::string Worker(const std::string& name)
{
    return name.substr(0, name.find_first_of("-+"));
}

bool NameMatches(std::string shown, const TProcTruth& truth)
{
    std::string command = truth.Command;
    if (command.compare(0, 8, "kworker/") == 0) {
        command = Worker(command);
        if (shown.compare(0, 9, "[kworker/") == 0 && shown.back() == ']')
            shown = Worker(shown.substr(0, shown.size() - 1)) + "]";
    }
    if (shown == command || shown == "[" + command + "]") return true;
    const std::string mark = vlinux::kNamedByCommandLine;
    if (shown.size() > mark.size() &&
        shown.compare(shown.size() - mark.size(), mark.size(), mark) == 0 &&
        !truth.CommandLine.empty() &&
        shown.compare(0, shown.size() - mark.size(),
                      truth.CommandLine.substr(0, truth.CommandLine.find(' '))) == 0)
        return true;
    if (truth.Exe.empty()) return false;
    return shown == truth.Exe || shown == truth.Exe.substr(truth.Exe.rfind('/') + 1);
}

}  // namespace

TRoundResult RunSnapshotRound()
{
    TRoundResult result;
    const std::map<unsigned long, TProcTruth> before = ReadAllTruths();

    TLocalPSAPI provider;
    std::vector<TProcessInfo> processes;
    std::vector<TLoadedDLL> dlls;
    EnsureProcesses(provider, processes);
    for (TProcessInfo& process : processes) EnsureModules(provider, process);
    std::vector<TProcessInfo> forIndex;
    BuildUsedDLLs(provider, forIndex, dlls);
    size_t environmentBytes = 0;
    for (const TProcessInfo& process : processes)
        environmentBytes += TProcessInfo(provider, process.Pid).Environment.size();
    (void)environmentBytes;

    const std::map<unsigned long, TProcTruth> after = ReadAllTruths();
    result.Processes = processes.size();
    for (const TProcessInfo& record : processes) {
        const auto was = before.find(record.Pid);
        const auto is = after.find(record.Pid);
        // Only a process that held its pid through the whole round can be judged.
        if (was == before.end() || is == after.end() ||
            was->second.StartTicks != is->second.StartTicks)
            continue;
        ++result.Checked;
        const TProcTruth& a = was->second;
        const TProcTruth& b = is->second;
        std::string wrong;
        // A value the record could not gather (parent 0, an empty or placeholder command line)
        // shows nobody's data; only a value that names something is judged.
        if (record.ParentPid != 0 && record.ParentPid != a.ParentPid &&
            record.ParentPid != b.ParentPid)
            wrong += " parent " + std::to_string(record.ParentPid);
        if (record.HasName && !NameMatches(record.FullName, a) && !NameMatches(record.FullName, b))
            wrong += " name " + record.FullName;
        if (!record.CmdLine.empty() && record.CmdLine[0] != '<' &&
            !Matches(record.CmdLine, a.CommandLine, b.CommandLine, true))
            wrong += " command line " + record.CmdLine;
        if (!wrong.empty())
            result.Mixed.push_back("pid " + std::to_string(record.Pid) + ":" + wrong + " (was " +
                                   a.Exe + " [" + a.CommandLine + "])");
    }
    return result;
}
