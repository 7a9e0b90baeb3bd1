// The hostile stage of the soak: processes that choose their names, arguments, environment and
// socket names to mislead a viewer (tabs, newlines, CR, invalid UTF-8, 100 KB arguments,
// exec -a, abstract socket names with lines of their own), and their rows held against what
// each process really holds.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct THostileResult {
    size_t Rounds = 0;
    size_t Processes = 0;               // hostile processes started and looked at
    size_t ForgedNames = 0;             // a name shown that is not the object's own
    size_t HiddenVariables = 0;         // a variable missing, changed or made up
    std::vector<std::string> Findings;  // one line each
    std::string Error;                  // the stage could not run
};

// Starts hostile processes round after round for that long, each looked at through the
// records and the helper's namer, and ended again.
THostileResult RunHostileRounds(double seconds);
