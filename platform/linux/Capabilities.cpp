#include "platform/linux/Capabilities.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include <unistd.h>

namespace vlinux {

bool HasEffectiveCapability(int capability, const std::string& statusFile) {
    if (capability < 0 || capability > 63) return false;
    std::ifstream status(statusFile);
    std::string line;
    const std::string key = "CapEff:";
    while (std::getline(status, line)) {
        if (line.compare(0, key.size(), key) != 0) continue;
        const char* digits = line.c_str() + key.size();
        char* end = nullptr;
        const unsigned long long mask = std::strtoull(digits, &end, 16);
        if (end == digits) return false;
        return (mask >> capability) & 1u;
    }
    return false;
}

bool CanReadEveryProcess() { return RunsAsRoot() || HasEffectiveCapability(CapSysPtrace); }

bool RunsAsRoot() { return geteuid() == 0; }

bool PathExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace vlinux
