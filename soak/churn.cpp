// vt_churn SECONDS: forks children that end at once and reaps them, as fast as it can, for the
// given time; then prints how many it started and the rate ("churn: N forks, R per second").
// A few children are kept in flight so that the process table keeps changing while it reaps.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: vt_churn SECONDS\n");
        return 2;
    }
    constexpr int kInFlight = 16;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    long forks = 0;
    int running = 0;
    while (std::chrono::steady_clock::now() < end) {
        while (running < kInFlight) {
            const pid_t pid = fork();
            if (pid == 0) _exit(0);
            if (pid < 0) break;
            ++forks;
            ++running;
        }
        if (running == 0) continue;
        if (waitpid(-1, nullptr, 0) > 0) --running;
    }
    while (running > 0 && waitpid(-1, nullptr, 0) > 0) --running;
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("churn: %ld forks, %.0f per second\n", forks, forks / elapsed);
    return 0;
}
