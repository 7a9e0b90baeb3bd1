// vt_soak: the long-run checks of the soak script, one kind per command; each prints its rows
// and ends with status 1 when a check failed.
//
//   vt_soak rounds SECONDS       snapshot rounds (under churn from outside) and mixed records
//   vt_soak pid-reuse TRIALS     in a private pid namespace: Kill on an old row under a reused pid
//   vt_soak helper BINARY FRAMES the helper under malformed and random frames
//   vt_soak hostile SECONDS      processes that try to forge names and hide variables
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "soak/HelperLoad.h"
#include "soak/HostileProcesses.h"
#include "soak/MixedRecords.h"
#include "soak/PidReuse.h"

namespace {

int Rounds(double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    size_t rounds = 0, checked = 0, mixed = 0, processes = 0;
    do {
        const TRoundResult round = RunSnapshotRound();
        ++rounds;
        checked += round.Checked;
        processes = round.Processes;
        mixed += round.Mixed.size();
        for (const std::string& line : round.Mixed) std::printf("mixed record: %s\n", line.c_str());
    } while (std::chrono::steady_clock::now() < end);
    std::printf("rounds %zu\nrecords checked %zu\nprocesses (last round) %zu\nmixed records %zu\n",
                rounds, checked, processes, mixed);
    return mixed == 0 ? 0 : 1;
}

int PidReuse(size_t trials)
{
    const TPidReuseResult result = RunPidReuseTrials(trials);
    if (!result.Error.empty()) {
        std::printf("pid reuse: %s\n", result.Error.c_str());
        return 1;
    }
    std::printf("pid-reuse trials %zu\nrefusals shown %zu\nwrong kills %zu\nretried %zu\n",
                result.Trials, result.Refused, result.WrongKills, result.NotForced);
    return result.Trials == trials && result.WrongKills == 0 && result.Refused == trials ? 0 : 1;
}

int Helper(const std::string& binary, size_t frames)
{
    const THelperLoadResult result = RunHelperLoad(binary, frames, 12345);
    if (!result.Error.empty()) {
        std::printf("helper: %s\n", result.Error.c_str());
        return 1;
    }
    bool ok = true;
    for (const THelperCase& c : result.Cases) {
        std::printf("helper case %-22s frames %6zu  %s\n", c.Name.c_str(), c.Frames,
                    c.Survived ? "survived" : "FAILED");
        ok = ok && c.Survived;
    }
    std::printf("helper resident memory %ld kB before, %ld kB after\n", result.RssBeforeKb,
                result.RssAfterKb);
    const char* unprivileged = result.UnprivilegedRefused == 1   ? "refused"
                               : result.UnprivilegedRefused == 0 ? "SERVED"
                                                                 : "not tried (not root)";
    std::printf("unprivileged connection %s\n", unprivileged);
    // Flat: what one connection's buffers may hold, no more.
    if (result.RssAfterKb > result.RssBeforeKb + 2048) ok = false;
    return ok && result.UnprivilegedRefused != 0 ? 0 : 1;
}

int Hostile(double seconds)
{
    const THostileResult result = RunHostileRounds(seconds);
    for (const std::string& line : result.Findings) std::printf("hostile: %s\n", line.c_str());
    if (!result.Error.empty()) {
        std::printf("hostile: %s\n", result.Error.c_str());
        return 1;
    }
    std::printf(
        "hostile rounds %zu\nhostile processes %zu\nforged names %zu\nhidden variables %zu\n",
        result.Rounds, result.Processes, result.ForgedNames, result.HiddenVariables);
    return result.ForgedNames == 0 && result.HiddenVariables == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "rounds" && argc == 3) return Rounds(std::atof(argv[2]));
    if (command == "pid-reuse" && argc == 3) return PidReuse(std::strtoul(argv[2], nullptr, 10));
    if (command == "hostile" && argc == 3) return Hostile(std::atof(argv[2]));
    if (command == "helper" && argc == 4)
        return Helper(argv[2], std::strtoul(argv[3], nullptr, 10));
    std::fprintf(stderr,
                 "usage: vt_soak rounds SECONDS | pid-reuse TRIALS | helper BINARY FRAMES\n");
    return 2;
}
