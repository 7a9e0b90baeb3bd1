// Parsers of dpkg's database files: the status file and the info/<package>.list files.
// Pure functions over the file's text; they keep no state and never read past the text.
#pragma once

#include <functional>
#include <string_view>

namespace vlinux {

// One stanza of the status file. The views point into the parsed text.
struct DpkgPackage {
    std::string_view Name;
    std::string_view Architecture;
    std::string_view MultiArch;
    std::string_view ShortDescription;  // the first line of Description, trimmed
    // The package's files are on disk: its state (third word of Status) is installed,
    // unpacked, half-configured or awaiting or pending triggers.
    bool FilesInstalled = false;
};

// Calls onPackage for every stanza that names a package.
void ParseDpkgStatus(std::string_view text,
                     const std::function<void(const DpkgPackage&)>& onPackage);

// Calls onPath for every non-empty line (one path each) of a .list file.
void ParseDpkgList(std::string_view text, const std::function<void(std::string_view)>& onPath);

}  // namespace vlinux
