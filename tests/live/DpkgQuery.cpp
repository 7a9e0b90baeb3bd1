#include "tests/live/DpkgQuery.h"

#include "tests/live/RunCommand.h"

namespace live {

bool PackageSummary(const std::string& package, std::string& summary)
{
    return RunCommand(
        "dpkg-query -W -f='${binary:Summary}' " + ShellQuote(package) + " 2>/dev/null", summary);
}

bool OwningPackage(const std::string& path, std::string& package)
{
    std::string candidates[] = {path, ""};
    if (path.rfind("/usr/", 0) == 0) candidates[1] = path.substr(4);
    for (const std::string& candidate : candidates) {
        std::string output;
        if (candidate.empty() ||
            !RunCommand("dpkg-query -S " + ShellQuote(candidate) + " 2>/dev/null", output))
            continue;
        // "libc6:amd64: /lib/x86_64-linux-gnu/libc.so.6"
        const size_t end = output.find(": ");
        if (end == std::string::npos || output.find('\n') < end) continue;
        package = output.substr(0, end);
        return true;
    }
    return false;
}

}  // namespace live
