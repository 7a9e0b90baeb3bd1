// The Handles tab of a child holding 10,000 open descriptors, read and filled (the handle
// table, one name request to the helper per descriptor, one row each), compared in the same run
// with a plain loop that readlinks every /proc/PID/fd entry. Needs root (the helper).
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ProcessHelpers.h"
#include "platform/linux/Device.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"
#include "program/kernel/DriverControl.h"
#include "program/app/HandlesTab.h"
#include "shared/KvoProtocol.h"

namespace {

// Benchmarks that share one child process and one driver handle, both set up by main and kept in
// globals. StartChild forks the child and returns only once it reports its descriptors open, so
// the measured functions find it parked and unchanging. HandlesTab and PlainReadlinkLoop also
// leave their seconds per iteration in globals, from which main prints the ratio after the runs.
// The other two time single parts of the tab's work. main ends by killing the child, closing the
// driver and removing its service and the temporary folder.
constexpr int kDescriptors = 10000;

pid_t gChild = -1;
HANDLE gDriver = INVALID_HANDLE_VALUE;
// Seconds and iterations summed over every run of each benchmark (all its repetitions).
double gTabSeconds = 0, gTabIterations = 0;
double gPlainSeconds = 0, gPlainIterations = 0;
size_t gRows = 0;

// A child with kDescriptors more descriptors open: files, pipe ends, socket pairs, eventfds.
pid_t StartChild(const std::string& file)
{
    int ready[2];
    if (pipe(ready) != 0) return -1;
    const pid_t pid = fork();
    if (pid != 0) {
        close(ready[1]);
        char byte = 0;
        const bool started = read(ready[0], &byte, 1) == 1 && byte == 'y';
        close(ready[0]);
        if (!started && pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return -1;
        }
        return pid;
    }
    close(ready[0]);
    rlimit limit{kDescriptors + 1024, kDescriptors + 1024};
    bool ok = setrlimit(RLIMIT_NOFILE, &limit) == 0;
    // In turn, whatever each kind adds to the count.
    for (int opened = 0, round = 0; ok && opened < kDescriptors; ++round) {
        int pair[2];
        switch (round % 4) {
            case 0:
                ok = open(file.c_str(), O_RDONLY) >= 0;
                opened += 1;
                break;
            case 1:
                ok = pipe(pair) == 0;
                opened += 2;
                break;
            case 2:
                ok = eventfd(0, 0) >= 0;
                opened += 1;
                break;
            default:
                ok = socketpair(AF_UNIX, SOCK_STREAM, 0, pair) == 0;
                opened += 2;
                break;
        }
    }
    const char answer = ok ? 'y' : 'n';
    if (write(ready[1], &answer, 1) != 1) _exit(1);
    close(ready[1]);
    for (;;) pause();
}

std::string HelperPath()
{
    char self[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return std::string();
    std::string path(self, size_t(n));
    return path.substr(0, path.rfind('/')) + "/../program/app/" + kDriverFileName;
}

void HandlesTab(benchmark::State& state)
{
    std::vector<TProcessInfo> processes;
    processes.emplace_back(static_cast<DWORD>(gChild));
    TListView list(nullptr);
    TCheckBox showUnnamed(nullptr);
    showUnnamed.SetChecked(true);  // every descriptor gets its row
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        processes[0].Handles.clear();
        list.Items().Clear();
        FillHandlesTab(&list, &showUnnamed, true, gDriver, processes, 0);
        benchmark::DoNotOptimize(list.Items().Count());
    }
    gTabSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gTabIterations += double(state.iterations());
    gRows = size_t(list.Items().Count());
    state.counters["rows"] = double(gRows);
}

void PlainReadlinkLoop(benchmark::State& state)
{
    const std::string folder = "/proc/" + std::to_string(gChild) + "/fd";
    size_t links = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        links = 0;
        DIR* dir = opendir(folder.c_str());
        if (!dir) break;
        char target[PATH_MAX];
        while (dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            const std::string link = folder + "/" + entry->d_name;
            if (readlink(link.c_str(), target, sizeof target) >= 0) ++links;
        }
        closedir(dir);
        benchmark::DoNotOptimize(links);
    }
    gPlainSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    gPlainIterations += double(state.iterations());
    state.counters["links"] = double(links);
}

// The two parts of the tab, to show where its time goes: the handle table of the child alone,
// and one name request per descriptor alone.
void HandleTableQueryOnly(benchmark::State& state)
{
    std::vector<ULONG_PTR> buffer(InitialHandleBufferBytes / sizeof(ULONG_PTR));
    for (auto _ : state) {
        ULONG needed = 0;
        benchmark::DoNotOptimize(
            QueryProcessHandles(DWORD(gChild), buffer.data(),
                                static_cast<ULONG>(buffer.size() * sizeof(ULONG_PTR)), &needed));
    }
}

void NameRequestsOnly(benchmark::State& state)
{
    for (auto _ : state) {
        for (int fd = 0; fd < kDescriptors; ++fd) {
            KVO_OBJECT_NAME_REQUEST request{KvoObjectReference(ULONG(gChild), ULONG(fd))};
            WCHAR name[KVO_NAME_CLIENT_BUFFER / sizeof(WCHAR)];
            DWORD returned = 0;
            DeviceIoControl(gDriver, IOCTL_QUERY_OBJECT_NAME, &request, sizeof request, name,
                            sizeof name, &returned, nullptr);
        }
    }
}

BENCHMARK(HandlesTab)->Unit(benchmark::kMillisecond);
BENCHMARK(HandleTableQueryOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(NameRequestsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(PlainReadlinkLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (geteuid() != 0) {
        std::printf("bench_handles: needs root (the helper and the service manager)\n");
        return 0;
    }
    char folder[] = "/tmp/vt-bench-handles-XXXXXX";
    if (!mkdtemp(folder)) return 1;
    const std::string root = folder;
    vlinux::SetRunRoot(root + "/run");
    const std::string file = root + "/held.txt";
    if (FILE* f = std::fopen(file.c_str(), "w")) {
        std::fputs("held\n", f);
        std::fclose(f);
    }

    DWORD error = 0;
    InstallAndOpenDriver(kDriverServiceName, HelperPath(), gDriver, error);
    gChild = StartChild(file);
    int status = 0;
    if (gDriver == INVALID_HANDLE_VALUE || gChild <= 0) {
        std::printf("bench_handles: %s\n", gChild <= 0 ? "the child could not open its descriptors"
                                                       : "the helper did not start");
        status = 1;
    } else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        if (gPlainSeconds > 0 && gTabSeconds > 0)
            std::printf("Handles tab (%zu rows) / plain readlink loop: %.2fx\n", gRows,
                        (gTabSeconds / gTabIterations) / (gPlainSeconds / gPlainIterations));
    }

    if (gChild > 0) {
        kill(gChild, SIGKILL);
        waitpid(gChild, nullptr, 0);
    }
    if (gDriver != INVALID_HANDLE_VALUE) CloseHandle(gDriver);
    RemoveDriverService(kDriverServiceName);
    const std::string remove = "rm -rf '" + root + "'";
    if (std::system(remove.c_str()) != 0)
        std::printf("bench_handles: %s left behind\n", root.c_str());
    return status;
}
