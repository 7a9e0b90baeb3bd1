// Parsers of the NUL-separated /proc/PID/environ and /proc/PID/cmdline contents.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vlinux {

// The strings of an environment block, in block order. Each ends at its NUL; a last string with
// no NUL (cut by the read limit) is kept with what was read of it. The walk stops at the first
// empty string, as a block ends with one.
std::vector<std::string> SplitEnvironment(std::string_view bytes);

// The arguments of a command line joined by blanks: the trailing NULs go, every other NUL
// becomes a blank (a process that rewrote its arguments keeps its own text).
std::string JoinCommandLine(std::string_view bytes);

}  // namespace vlinux
