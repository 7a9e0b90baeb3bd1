// The commands of the snapshot tool, over the snapshot layer and a provider.
#pragma once

#include <ostream>
#include <vector>

#include "program/sysinfo/LocalPSAPI.h"

// Exit codes (the manual page lists them too).
constexpr int SnapshotDone = 0;
constexpr int SnapshotUsageError = 2;        // no or unknown command, bad argument, unknown pid
constexpr int SnapshotRefused = 3;           // the process's details were refused: no records
constexpr int SnapshotNoHelper = 4;          // a kernel command found no helper to ask
constexpr int SnapshotTableUnavailable = 5;  // the helper could not read the kernel table

// Runs the command args[0] (args are the arguments after the program name) and writes its
// table to out, and one line to err for a usage error or a table that could not be read.
// helperImage is the helper's file, for the kernel commands to start one when none runs and
// this user may (root).
int RunSnapshotCommand(TLocalPSAPI& provider, const std::vector<AnsiString>& args,
                       std::ostream& out, std::ostream& err, const AnsiString& helperImage);
