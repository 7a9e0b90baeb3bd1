// What the main window adds to the snapshot work it shows, on the live machine: from the
// window's creation to the Processes page filled (tree, page and hierarchy), and a Refresh with
// a process selected (process snapshot, that process's modules, its pages), each beside the
// system-information layer alone doing the same snapshot work in the same run. The window is
// driven by the headless backend, so what is measured is the window's own logic, not drawing.
// A run ends with the ratio of each window path to its baseline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/headless/HeadlessBackend.h"
#include "program/app/MainWindow.h"
#include "program/sysinfo/Snapshots.h"

namespace {

// The live provider, and no helper driver: the kernel features are not what is measured.
TMainWindowServices LiveServices()
{
    TMainWindowServices services;
    services.CreateProvider = [] { return std::make_unique<TLocalPSAPI>(); };
    return services;
}

THeadlessBackend& Backend()
{
    static THeadlessBackend backend;
    return backend;
}

void BM_Window_OpenToProcessesPage(benchmark::State& state)
{
    Backend();
    for (auto _ : state) {
        auto window = std::make_unique<TfrmMainWindow>(nullptr, LiveServices());
        window->Show();
        Backend().PumpMessages();
        benchmark::DoNotOptimize(window->DetailListView->Items().Count());
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Window_OpenToProcessesPage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_ProcessSnapshot(benchmark::State& state)
{
    TLocalPSAPI provider;
    for (auto _ : state) {
        std::vector<TProcessInfo> processes;
        EnsureProcesses(provider, processes);
        benchmark::DoNotOptimize(processes.data());
    }
}
BENCHMARK(BM_Baseline_ProcessSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

// The tree node of this process under "Processes".
TTreeNode* OwnProcessNode(TfrmMainWindow& window)
{
    TTreeNode* processes = window.TreeView->Items().GetFirstNode();
    window.TreeView->ExpandNode(processes);
    for (int i = 0; i < processes->Count(); ++i) {
        const auto* item = static_cast<const TIndexedTypedItem*>(processes->Item(i)->Data());
        if (window.Processes()[static_cast<size_t>(item->Index)].Pid ==
            static_cast<DWORD>(getpid()))
            return processes->Item(i);
    }
    return nullptr;
}

void BM_Window_RefreshWithProcessSelected(benchmark::State& state)
{
    Backend();
    TfrmMainWindow window(nullptr, LiveServices());
    window.Show();
    Backend().PumpMessages();
    TTreeNode* own = OwnProcessNode(window);
    if (!own) {
        state.SkipWithError("own process not found");
        return;
    }
    window.TreeView->ClickNode(own);
    Backend().PumpMessages();
    for (auto _ : state) {
        window.mnuViewRefreshClick(window.mnuViewRefresh);
        Backend().PumpMessages();
        benchmark::DoNotOptimize(window.ProcessDLLsListView->Items().Count());
    }
}
BENCHMARK(BM_Window_RefreshWithProcessSelected)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Baseline_ProcessAndModules(benchmark::State& state)
{
    TLocalPSAPI provider;
    for (auto _ : state) {
        std::vector<TProcessInfo> processes;
        EnsureProcesses(provider, processes);
        for (TProcessInfo& process : processes)
            if (process.Pid == static_cast<DWORD>(getpid())) EnsureModules(provider, process);
        benchmark::DoNotOptimize(processes.data());
    }
}
BENCHMARK(BM_Baseline_ProcessAndModules)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console report, keeping each benchmark's real time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                FTimes[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        ConsoleReporter::ReportRuns(runs);
    }

    bool Mean(const std::string& name, double& mean) const
    {
        const auto found = FTimes.find(name);
        if (found == FTimes.end() || found->second.empty()) return false;
        double sum = 0;
        for (double time : found->second) sum += time;
        mean = sum / static_cast<double>(found->second.size());
        return true;
    }

private:
    std::map<std::string, std::vector<double>> FTimes;
};

void PrintRatio(const RatioReporter& reporter, const char* label, const char* ours,
                const char* baseline)
{
    double a = 0, b = 0;
    if (reporter.Mean(ours, a) && reporter.Mean(baseline, b) && b > 0)
        std::printf("%s / snapshot alone = %.2fx (window adds %.0f%%)\n", label, a / b,
                    (a / b - 1) * 100);
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatio(reporter, "open to Processes page", "BM_Window_OpenToProcessesPage",
               "BM_Baseline_ProcessSnapshot");
    PrintRatio(reporter, "refresh with a process selected", "BM_Window_RefreshWithProcessSelected",
               "BM_Baseline_ProcessAndModules");
    benchmark::Shutdown();
    return 0;
}
