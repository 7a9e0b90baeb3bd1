// The effective identity of this process: its user id and its effective capability set.
#pragma once

#include <string>

namespace vlinux {

// CAP_SYS_PTRACE: the right to read every process's memory and /proc files.
constexpr int CapSysPtrace = 19;

// Whether the capability is in the CapEff line of the status file (root: /proc/self/status
// for the program, a fixture's file for tests). False when the file or the line is unreadable.
bool HasEffectiveCapability(int capability, const std::string& statusFile = "/proc/self/status");

// Whether this process can read every other process: effective uid 0 or CAP_SYS_PTRACE.
bool CanReadEveryProcess();

// Whether this process runs as root (effective uid 0).
bool RunsAsRoot();

// Whether a file (or anything else) exists at the path.
bool PathExists(const std::string& path);

}  // namespace vlinux
