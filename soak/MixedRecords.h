// One soak round over the live machine, in this process: the process snapshot, every module
// list, the used-DLL index and each process's environment; then each record is held against
// what /proc said of the same process (same pid, same start time) just before and just after.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct TRoundResult {
    size_t Processes = 0;
    size_t Checked = 0;              // records whose process lived through the whole round
    std::vector<std::string> Mixed;  // one line per record that shows another process's data
};

TRoundResult RunSnapshotRound();
