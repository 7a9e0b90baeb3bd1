// Whole commands as a user runs them, each a fresh process: `vantorel-snapshot processes` beside
// `ps -eo pid,ppid,user,args` (the yardstick a user would reach for instead), and the peak
// resident memory of `vantorel-snapshot dlls`.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

// Runs the command with its output thrown away; its peak resident memory in KiB, -1 when it
// could not be run or failed.
long RunCommand(const std::vector<const char*>& argv)
{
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

void Command(benchmark::State& state, std::vector<const char*> argv)
{
    argv.push_back(nullptr);
    long peak = 0;
    for (auto _ : state) {
        const long used = RunCommand(argv);
        if (used < 0) {
            state.SkipWithError("the command failed");
            return;
        }
        peak = std::max(peak, used);
    }
    state.counters["peak_MiB"] = static_cast<double>(peak) / 1024.0;
}

BENCHMARK_CAPTURE(Command, SnapshotProcesses, {VT_SNAPSHOT_TOOL, "processes"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Command, Ps, {"ps", "-eo", "pid,ppid,user,args"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(Command, SnapshotDlls, {VT_SNAPSHOT_TOOL, "dlls"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// "Command/SnapshotProcesses/real_time" (or with _mean after it) names SnapshotProcesses.
std::string CommandOf(const std::string& benchmark)
{
    const size_t first = benchmark.find('/');
    if (first == std::string::npos) return benchmark;
    return benchmark.substr(first + 1, benchmark.find('/', first + 1) - first - 1);
}

class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (run.run_type == Run::RT_Iteration || mean) {
                const std::string key = CommandOf(run.benchmark_name());
                Times[key] = run.GetAdjustedRealTime();
                const auto peak = run.counters.find("peak_MiB");
                if (peak != run.counters.end()) Peaks[key] = peak->second;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> Times, Peaks;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ours = reporter.Times["SnapshotProcesses"], ps = reporter.Times["Ps"];
    if (ours > 0 && ps > 0)
        std::printf("vantorel-snapshot processes / ps -eo pid,ppid,user,args = %.2fx\n", ours / ps);
    if (reporter.Peaks.count("SnapshotDlls"))
        std::printf("vantorel-snapshot dlls peak memory = %.1f MiB\n",
                    reporter.Peaks["SnapshotDlls"]);
    benchmark::Shutdown();
    return 0;
}
