// The commands of the snapshot tool, over the snapshot layer and a provider.
#pragma once

#include <ostream>
#include <vector>

#include "program/sysinfo/LocalPSAPI.h"

// Exit codes: 0 done, 2 a usage error (no or unknown command, bad argument, unknown pid).
constexpr int SnapshotUsageError = 2;

// Runs the command args[0] (args are the arguments after the program name) and writes its
// table to out, or one line to err.
int RunSnapshotCommand(TLocalPSAPI& provider, const std::vector<AnsiString>& args,
                       std::ostream& out, std::ostream& err);
