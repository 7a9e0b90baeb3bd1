// Independent readings of the machine, to hold the snapshots against: the mappings pmap shows,
// and a scan of every process's maps for one library.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>

namespace live {

// The extent of one mapped file: its lowest address, its highest end, and whether any of its
// mappings is executable.
struct MappedFile {
    uint64_t Base = 0;
    uint64_t End = 0;
    bool Executable = false;
};

// The files (absolute paths) that `pmap -q -p` lists for the process; false when pmap fails.
bool PmapFiles(pid_t pid, std::map<std::string, MappedFile>& files);

// One process as a scan of /proc saw it.
struct ScannedProcess {
    uint64_t StartTime = 0;  // clock ticks after boot, as /proc/PID/stat gives it
    bool MapsRead = false;
    std::string LibraryPath;   // the library's path when the process maps it executable, else ""
    uint64_t LibraryBase = 0;  // the lowest address of any mapping of that path
};

// Every process of /proc, with whether (and where) it maps a file of that base name.
std::map<pid_t, ScannedProcess> ScanLibraryUsers(const std::string& baseName);

// The start time of a process (clock ticks after boot); false when it has gone.
bool StartTimeOf(pid_t pid, uint64_t& startTime);

}  // namespace live
