#include "tests/live/ProcScan.h"

#include <dirent.h>

#include <cctype>
#include <fstream>
#include <sstream>

#include "tests/live/RunCommand.h"

namespace live {

namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string BaseName(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool PmapFiles(pid_t pid, std::map<std::string, MappedFile>& files)
{
    files.clear();
    std::string output;
    if (!RunCommand("LC_ALL=C pmap -q -p " + std::to_string(pid), output)) return false;
    std::istringstream lines(output);
    // "00007f0c1a2b3000    152K r---- /usr/lib/x86_64-linux-gnu/libc.so.6"; the first line
    // names the process.
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, size, mode, path;
        if (!(fields >> address >> size >> mode) || size.empty() || size.back() != 'K') continue;
        std::getline(fields >> std::ws, path);
        if (path.empty() || path[0] != '/') continue;
        const uint64_t base = std::stoull(address, nullptr, 16);
        const uint64_t end = base + std::stoull(size) * 1024;
        auto [entry, added] = files.try_emplace(path, MappedFile{base, end, false});
        MappedFile& file = entry->second;
        if (!added) {
            file.Base = std::min(file.Base, base);
            file.End = std::max(file.End, end);
        }
        file.Executable = file.Executable || mode.find('x') != std::string::npos;
    }
    return true;
}

bool StartTimeOf(pid_t pid, uint64_t& startTime)
{
    const std::string stat = ReadWhole("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    // After the command's closing parenthesis: state is field 3, the start time field 22.
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 22) {
            startTime = std::stoull(field);
            return true;
        }
    }
    return false;
}

std::map<pid_t, ScannedProcess> ScanLibraryUsers(const std::string& baseName)
{
    std::map<pid_t, ScannedProcess> processes;
    DIR* proc = opendir("/proc");
    if (!proc) return processes;
    while (const dirent* entry = readdir(proc)) {
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        const pid_t pid = static_cast<pid_t>(std::stol(entry->d_name));
        ScannedProcess process;
        if (!StartTimeOf(pid, process.StartTime)) continue;  // gone already
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        process.MapsRead = maps.is_open();
        uint64_t lowest = UINT64_MAX;
        bool executable = false;
        // "start-end perms offset dev inode path"
        for (std::string line; std::getline(maps, line);) {
            std::istringstream fields(line);
            std::string range, perms, offset, device, inode, path;
            if (!(fields >> range >> perms >> offset >> device >> inode)) continue;
            std::getline(fields >> std::ws, path);
            if (path.empty() || path[0] != '/' || BaseName(path) != baseName) continue;
            if (!process.LibraryPath.empty() && process.LibraryPath != path) continue;
            process.LibraryPath = path;
            lowest = std::min<uint64_t>(lowest, std::stoull(range, nullptr, 16));
            executable = executable || perms.find('x') != std::string::npos;
        }
        if (executable) {
            process.LibraryBase = lowest;
        } else {
            process.LibraryPath.clear();
        }
        processes[pid] = process;
    }
    closedir(proc);
    return processes;
}

}  // namespace live
