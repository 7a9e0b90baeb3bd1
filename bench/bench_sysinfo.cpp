// What the system-information snapshots cost on the live machine: the process snapshot, every
// process's module list and the used-DLL index, each beside a baseline that only reads the
// /proc files they come from (stat, status, cmdline, environ, maps), once each per process.
// A run ends with the ratio of each path's mean to the baseline's.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "program/sysinfo/FileHelpers.h"
#include "program/sysinfo/Snapshots.h"
#include "program/sysinfo/UsedDLLs.h"

namespace {

// A machine with few processes says little about a per-process cost; this many sleeping
// children keep it busy enough. They die with the benchmark, even when it is killed.
constexpr int kMinimumProcesses = 300;
constexpr int kMaximumChildren = 200;

class SleepingChildren {
public:
    explicit SleepingChildren(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                execl("/bin/sleep", "sleep", "3600", static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid > 0) pids_.push_back(pid);
        }
    }
    ~SleepingChildren()
    {
        for (pid_t pid : pids_) kill(pid, SIGKILL);
        for (pid_t pid : pids_) waitpid(pid, nullptr, 0);
    }
    SleepingChildren(const SleepingChildren&) = delete;
    SleepingChildren& operator=(const SleepingChildren&) = delete;

private:
    std::vector<pid_t> pids_;
};

std::vector<std::string> ProcessDirectories()
{
    std::vector<std::string> dirs;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            if (std::isdigit(static_cast<unsigned char>(entry->d_name[0])))
                dirs.push_back(std::string("/proc/") + entry->d_name);
        }
        closedir(proc);
    }
    return dirs;
}

// Reads a whole file and drops it; the number of bytes read.
size_t ReadAndDrop(const std::string& path)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    static char buffer[64 * 1024];
    size_t total = 0;
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) total += static_cast<size_t>(got);
    close(fd);
    return total;
}

// The plain reading of the files every snapshot is made from: each one once per process.
void BM_Baseline_ReadProcFiles(benchmark::State& state)
{
    static const char* const kFiles[] = {"/stat", "/status", "/cmdline", "/environ", "/maps"};
    size_t processes = 0;
    for (auto _ : state) {
        size_t bytes = 0;
        const std::vector<std::string> dirs = ProcessDirectories();
        for (const std::string& dir : dirs)
            for (const char* file : kFiles) bytes += ReadAndDrop(dir + file);
        benchmark::DoNotOptimize(bytes);
        processes = dirs.size();
    }
    state.counters["processes"] = static_cast<double>(processes);
}

void BM_ProcessSnapshot(benchmark::State& state)
{
    TLocalPSAPI provider;
    size_t processes = 0;
    for (auto _ : state) {
        std::vector<TProcessInfo> snapshot;
        EnsureProcesses(provider, snapshot);
        processes = snapshot.size();
        benchmark::DoNotOptimize(snapshot.data());
    }
    state.counters["processes"] = static_cast<double>(processes);
}

// Every process's module list, over one process snapshot taken before the measurement.
void BM_ModuleLists(benchmark::State& state)
{
    TLocalPSAPI provider;
    std::vector<TProcessInfo> snapshot;
    EnsureProcesses(provider, snapshot);
    size_t modules = 0;
    for (auto _ : state) {
        // A fresh snapshot: each record's process object keeps the images it has read.
        state.PauseTiming();
        snapshot.clear();
        EnsureProcesses(provider, snapshot);
        state.ResumeTiming();
        modules = 0;
        for (TProcessInfo& process : snapshot) {
            EnsureModules(provider, process);
            modules += process.Modules.size();
        }
    }
    state.counters["modules"] = static_cast<double>(modules);
}

// The whole used-DLL build as the window runs it after a refresh: the process snapshot, every
// module list, then the index.
void BM_UsedDLLBuild(benchmark::State& state)
{
    TLocalPSAPI provider;
    size_t dlls = 0;
    for (auto _ : state) {
        std::vector<TProcessInfo> snapshot;
        std::vector<TLoadedDLL> usedDLLs;
        BuildUsedDLLs(provider, snapshot, usedDLLs);
        dlls = usedDLLs.size();
        benchmark::DoNotOptimize(usedDLLs.data());
    }
    state.counters["dlls"] = static_cast<double>(dlls);
}

BENCHMARK(BM_Baseline_ReadProcFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProcessSnapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModuleLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UsedDLLBuild)->Unit(benchmark::kMillisecond);

// The console report, keeping each benchmark's mean real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            if (run.run_type == Run::RT_Iteration)
                iterations_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
            else if (run.aggregate_name == "mean")
                means_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The mean of the repetitions (or the one run); false when the benchmark did not run.
    bool Mean(const std::string& name, double& mean) const
    {
        if (auto found = means_.find(name); found != means_.end()) {
            mean = found->second;
            return true;
        }
        auto found = iterations_.find(name);
        if (found == iterations_.end() || found->second.empty()) return false;
        double sum = 0;
        for (double time : found->second) sum += time;
        mean = sum / static_cast<double>(found->second.size());
        return true;
    }

private:
    std::map<std::string, std::vector<double>> iterations_;
    std::map<std::string, double> means_;
};

void PrintRatio(const RatioReporter& reporter, const char* label, const char* name)
{
    double ours = 0, baseline = 0;
    if (reporter.Mean(name, ours) && reporter.Mean("BM_Baseline_ReadProcFiles", baseline) &&
        baseline > 0)
        std::printf("%s / baseline = %.2fx\n", label, ours / baseline);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    const int present = static_cast<int>(ProcessDirectories().size());
    const int wanted = present < kMinimumProcesses ? kMinimumProcesses - present : 0;
    SleepingChildren children(wanted < kMaximumChildren ? wanted : kMaximumChildren);
    // dpkg's database is read once per run, on the first description; not part of any build.
    GetFileDescription("/bin/sh");

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "process snapshot", "BM_ProcessSnapshot");
    PrintRatio(reporter, "module lists", "BM_ModuleLists");
    PrintRatio(reporter, "used-DLL build", "BM_UsedDLLBuild");
    benchmark::Shutdown();
    return 0;
}
