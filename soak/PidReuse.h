// Pid reuse, in a private pid namespace whose /proc is its own (the caller starts it under
// `unshare --pid --fork --mount-proc`): a process is selected in a snapshot, it ends, a newcomer
// is started under the same pid, and the Kill command is run on the old row. It must be refused
// and the newcomer must live.
#pragma once

#include <cstddef>
#include <string>

struct TPidReuseResult {
    size_t Trials = 0;
    size_t Refused = 0;     // the refusal was shown ("Cannot open process, pid=...")
    size_t WrongKills = 0;  // the newcomer was killed
    size_t NotForced = 0;   // the newcomer did not get the pid; retried
    std::string Error;      // why the trials could not run at all
};

TPidReuseResult RunPidReuseTrials(size_t trials);
