#include "tests/live/RunCommand.h"

#include <sys/wait.h>

#include <cstdio>

namespace live {

bool RunCommand(const std::string& commandLine, std::string& output)
{
    output.clear();
    FILE* pipe = popen(commandLine.c_str(), "r");
    if (!pipe) return false;
    char buffer[8192];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
    const int status = pclose(pipe);
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

}  // namespace live
