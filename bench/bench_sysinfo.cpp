// What the system-information snapshots cost on the live machine: the process snapshot, every
// process's module list and the used-DLL index, each beside a baseline that only reads the
// /proc files they come from (stat, status, cmdline, environ, maps), once each per process,
// run in alternating pairs. A run ends with the ratio of each path's time to the baseline's.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <functional>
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

// The plain reading of the files every snapshot is made from: each one once per process. The
// number of processes read.
size_t ReadProcFiles()
{
    static const char* const kFiles[] = {"/stat", "/status", "/cmdline", "/environ", "/maps"};
    size_t bytes = 0;
    const std::vector<std::string> dirs = ProcessDirectories();
    for (const std::string& dir : dirs)
        for (const char* file : kFiles) bytes += ReadAndDrop(dir + file);
    benchmark::DoNotOptimize(bytes);
    return dirs.size();
}

// Seconds and runs of each path and of the floor reader beside it, over every run of the
// program.
struct Totals {
    double Seconds = 0, FloorSeconds = 0;
    long Runs = 0;
};
std::map<std::string, Totals> gTotals;

double SecondsOf(const std::function<void()>& run)
{
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration runs the path and the floor reader, in turns first, so that a load that comes
// and goes falls on both alike; prepare (untimed) readies what the path starts from.
void Pair(benchmark::State& state, const char* name, const std::function<void()>& prepare,
          const std::function<void()>& path)
{
    Totals& totals = gTotals[name];
    bool pathFirst = true;
    size_t processes = 0;
    for (auto _ : state) {
        double ours = 0, floor = 0;
        const auto runPath = [&] {
            prepare();
            ours = SecondsOf(path);
        };
        const auto runFloor = [&] { floor = SecondsOf([&] { processes = ReadProcFiles(); }); };
        if (pathFirst) {
            runPath();
            runFloor();
        } else {
            runFloor();
            runPath();
        }
        pathFirst = !pathFirst;
        totals.Seconds += ours;
        totals.FloorSeconds += floor;
        totals.Runs += 1;
        state.SetIterationTime(ours);
    }
    state.counters["processes"] = static_cast<double>(processes);
}

TLocalPSAPI gProvider;
std::vector<TProcessInfo> gSnapshot;
std::vector<TLoadedDLL> gUsedDLLs;

void Nothing()
{
}

void FreshSnapshot()
{
    // Each record's process object keeps the images it has read.
    gSnapshot.clear();
    EnsureProcesses(gProvider, gSnapshot);
}

void ProcessSnapshot(benchmark::State& state)
{
    Pair(state, "process snapshot", Nothing, [] {
        std::vector<TProcessInfo> snapshot;
        EnsureProcesses(gProvider, snapshot);
        benchmark::DoNotOptimize(snapshot.data());
    });
}

// Every process's module list, over a process snapshot taken before.
void ModuleLists(benchmark::State& state)
{
    Pair(state, "module lists", FreshSnapshot, [] {
        for (TProcessInfo& process : gSnapshot) EnsureModules(gProvider, process);
    });
}

// The whole used-DLL build as the window runs it after a refresh: the process snapshot, every
// module list, then the index.
void UsedDLLBuild(benchmark::State& state)
{
    Pair(state, "used-DLL build", Nothing, [] {
        std::vector<TProcessInfo> snapshot;
        std::vector<TLoadedDLL> usedDLLs;
        BuildUsedDLLs(gProvider, snapshot, usedDLLs);
        benchmark::DoNotOptimize(usedDLLs.data());
    });
}

BENCHMARK(ProcessSnapshot)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(ModuleLists)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(UsedDLLBuild)->Unit(benchmark::kMillisecond)->UseManualTime();

void PrintRatio(const char* name)
{
    const Totals& totals = gTotals[name];
    if (totals.Runs > 0 && totals.FloorSeconds > 0)
        std::printf("%s / baseline = %.2fx\n", name, totals.Seconds / totals.FloorSeconds);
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

    benchmark::RunSpecifiedBenchmarks();
    for (const char* name : {"process snapshot", "module lists", "used-DLL build"})
        PrintRatio(name);
    benchmark::Shutdown();
    return 0;
}
