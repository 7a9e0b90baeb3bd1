// Runs a shell command line and hands back what it wrote to its standard output.
#pragma once

#include <string>

namespace live {

// The command's standard output; false when it could not be started or did not exit with 0.
bool RunCommand(const std::string& commandLine, std::string& output);

// A text as one single-quoted shell word.
std::string ShellQuote(const std::string& text);

}  // namespace live
