// Parser of /proc/PID/maps, and the module images a process's mappings make up.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlinux {

struct MapsEntry {
    uint64_t Start = 0;
    uint64_t End = 0;
    bool Readable = false;
    bool Executable = false;
    uint64_t Offset = 0;
    uint64_t Device = 0;  // major << 32 | minor
    uint64_t Inode = 0;
    std::string Path;  // unescaped; "" for anonymous, "[vdso]", "[heap]" ..., " (deleted)" kept
};

// Every well-formed line, in file order; a garbled line is skipped.
std::vector<MapsEntry> ParseMaps(std::string_view text);

// The kernel writes a newline in a path as "\012": undoes every backslash and three octal digits.
std::string UnescapeMapsPath(std::string_view path);

// One loaded image: a file with an executable mapping, or [vdso].
struct ModuleImage {
    uint64_t Base = 0;  // lowest address of any of its mappings (its module handle)
    uint64_t End = 0;   // highest end of its mappings
    std::string Path;   // as maps reports it
    // The file of its lowest mapping (major << 32 | minor, and inode; 0 for [vdso]).
    uint64_t Device = 0;
    uint64_t Inode = 0;
};

// The main executable (the image whose path is exePath) first, then the other images in address
// order. exePath may be empty or match nothing: then all are in address order.
std::vector<ModuleImage> BuildModuleImages(const std::vector<MapsEntry>& maps,
                                           const std::string& exePath);

// The same images straight from the text of a maps file, without keeping every line.
std::vector<ModuleImage> ModuleImagesOfMaps(std::string_view text, const std::string& exePath);

// The part of a path after its last '/' ("[vdso]" stays itself).
std::string BaseNameOf(const std::string& path);

}  // namespace vlinux
