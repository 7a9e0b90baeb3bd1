// Whole commands as a user runs them, each a fresh process, each beside the yardstick a user
// would reach for instead, run in alternating pairs so that a load that comes and goes falls
// on both alike: `vantorel-snapshot processes` beside `ps -eo pid,ppid,user,args`, and
// `vantorel-snapshot dlls` beside grep and awk over every /proc/PID/maps (each library with
// the pids that map it). The peak resident memory of `vantorel-snapshot dlls` is reported too,
// with its floor: a child's peak counts the memory of the process it was forked from (the
// kernel carries it over the exec), so no figure reads below this program's own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using Command = std::vector<const char*>;

// Runs the command with its output thrown away; its peak resident memory in KiB, -1 when it
// could not be run or failed.
long RunCommand(Command argv)
{
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, 1);
        execvp(argv[0], const_cast<char* const*>(argv.data()));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

// What the pairs measured over every run of the program: seconds and runs per command, and
// the highest peak memory.
struct Totals {
    double Seconds = 0;
    long Runs = 0;
    long PeakKiB = 0;
};
std::map<std::string, Totals> gTotals;

// One iteration runs ours, then the yardstick; the next the other way round.
void Pair(benchmark::State& state, const char* oursName, Command ours, const char* theirsName,
          Command theirs)
{
    bool oursFirst = true;
    for (auto _ : state) {
        double pairSeconds = 0;
        for (int turn = 0; turn < 2; ++turn) {
            const bool runOurs = (turn == 0) == oursFirst;
            const auto start = std::chrono::steady_clock::now();
            const long peak = RunCommand(runOurs ? ours : theirs);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            if (peak < 0) {
                state.SkipWithError("a command failed");
                return;
            }
            Totals& totals = gTotals[runOurs ? oursName : theirsName];
            totals.Seconds += seconds;
            totals.Runs += 1;
            totals.PeakKiB = std::max(totals.PeakKiB, peak);
            pairSeconds += seconds;
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(pairSeconds);
    }
}

// Each library a process maps, with the pids that map it: what the used-DLL index answers.
const char kMapsYardstick[] =
    "grep -H -F .so /proc/[0-9]*/maps 2>/dev/null |"
    " awk '{ split($1, p, \"/\"); users[$NF] = users[$NF] \" \" p[3] }"
    " END { for (l in users) print l users[l] }'";

BENCHMARK_CAPTURE(Pair, Processes, "snapshot processes", Command{VT_SNAPSHOT_TOOL, "processes"},
                  "ps", Command{"ps", "-eo", "pid,ppid,user,args"})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();
BENCHMARK_CAPTURE(Pair, Dlls, "snapshot dlls", Command{VT_SNAPSHOT_TOOL, "dlls"}, "maps grep",
                  Command{"sh", "-c", kMapsYardstick})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

double Mean(const std::string& name)
{
    const Totals& totals = gTotals[name];
    return totals.Runs > 0 ? totals.Seconds / double(totals.Runs) : 0;
}

void PrintRatio(const char* label, const std::string& ours, const std::string& theirs)
{
    const double a = Mean(ours), b = Mean(theirs);
    if (a > 0 && b > 0) std::printf("%s = %.2fx\n", label, a / b);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    PrintRatio("vantorel-snapshot processes / ps -eo pid,ppid,user,args", "snapshot processes",
               "ps");
    PrintRatio("vantorel-snapshot dlls / grep+awk over /proc/*/maps", "snapshot dlls", "maps grep");
    if (gTotals.count("snapshot dlls")) {
        std::printf("vantorel-snapshot dlls peak memory = %.1f MiB\n",
                    double(gTotals["snapshot dlls"].PeakKiB) / 1024.0);
        rusage own{};
        getrusage(RUSAGE_SELF, &own);
        std::printf("peak memory floor (this program's own) = %.1f MiB\n",
                    double(own.ru_maxrss) / 1024.0);
    }
    benchmark::Shutdown();
    return 0;
}
