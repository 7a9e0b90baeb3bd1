/*
 * Turns maps text into entries, and entries into the images of a process. Each line is parsed and
 * its path unescaped; the entries are then grouped by path, groups without an executable mapping
 * are dropped, and the rest are sorted. The path ties these steps together, so exePath has to be
 * spelled as the unescaped maps path to be recognised as the main executable.
 */
#include "platform/linux/ProcMaps.h"

#include <algorithm>
#include <map>

#include "platform/linux/TextScan.h"

namespace vlinux {

namespace {

// On false the entry may be partly filled, so the caller has to discard it, as ParseMaps does.
bool ParseMapsLine(std::string_view line, MapsEntry& entry) {
    TokenScanner tokens(line);
    std::string_view range, perms, offset, device, inode;
    if (!tokens.Next(range) || !tokens.Next(perms) || !tokens.Next(offset) ||
        !tokens.Next(device) || !tokens.Next(inode))
        return false;
    const size_t dash = range.find('-');
    if (dash == std::string_view::npos) return false;
    if (!ParseHex(range.substr(0, dash), entry.Start) ||
        !ParseHex(range.substr(dash + 1), entry.End) || entry.End < entry.Start)
        return false;
    // Four characters, as in "r-xp", make the fixed positions 0 and 2 below valid.
    if (perms.size() != 4) return false;
    entry.Readable = perms[0] == 'r';
    entry.Executable = perms[2] == 'x';
    if (!ParseHex(offset, entry.Offset)) return false;
    if (device.find(':') == std::string_view::npos) return false;
    if (!ParseDecimal(inode, entry.Inode)) return false;
    // The path is the rest of the line after the padding; it may hold blanks itself.
    entry.Path = UnescapeMapsPath(tokens.Rest());
    return true;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

}  // namespace

std::vector<MapsEntry> ParseMaps(std::string_view text) {
    std::vector<MapsEntry> entries;
    LineScanner lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        MapsEntry entry;
        if (ParseMapsLine(line, entry)) entries.push_back(std::move(entry));
    }
    return entries;
}

std::string UnescapeMapsPath(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        // The bound makes sure three characters follow the backslash; a shorter tail is copied as
        // it stands.
        if (path[i] == '\\' && i + 3 < path.size() && IsOctal(path[i + 1]) &&
            IsOctal(path[i + 2]) && IsOctal(path[i + 3])) {
            // For "\012" this is 0 * 64 + 1 * 8 + 2 = 10, the newline.
            const int value =
                (path[i + 1] - '0') * 64 + (path[i + 2] - '0') * 8 + (path[i + 3] - '0');
            // "\777" would be 511 and fits no byte, so its backslash is copied and the digits
            // follow as plain text.
            if (value <= 0xFF) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(path[i]);
    }
    return out;
}

std::vector<ModuleImage> BuildModuleImages(const std::vector<MapsEntry>& maps,
                                           const std::string& exePath) {
    struct Extent {
        // Base starts at the maximum and End at 0 so that the first mapping replaces both.
        uint64_t Base = UINT64_MAX;
        uint64_t End = 0;
        bool Executable = false;
    };
    std::map<std::string, Extent> byPath;
    for (const MapsEntry& entry : maps) {
        const bool isFile = !entry.Path.empty() && entry.Path[0] == '/';
        // Leaves out anonymous memory and named areas such as "[heap]".
        if (!isFile && entry.Path != "[vdso]") continue;
        Extent& extent = byPath[entry.Path];
        extent.Base = std::min(extent.Base, entry.Start);
        extent.End = std::max(extent.End, entry.End);
        // One executable mapping qualifies the whole file: r-- at 0x1000-0x2000 and r-x at
        // 0x2000-0x5000 make one image from 0x1000 to 0x5000.
        extent.Executable = extent.Executable || entry.Executable;
    }
    std::vector<ModuleImage> images;
    for (const auto& [path, extent] : byPath) {
        if (extent.Executable) images.push_back({extent.Base, extent.End, path});
    }
    std::sort(images.begin(), images.end(), [&](const ModuleImage& a, const ModuleImage& b) {
        const bool aMain = !exePath.empty() && a.Path == exePath;
        const bool bMain = !exePath.empty() && b.Path == exePath;
        // The main executable wins whatever its address; the bases are compared only when neither
        // or both sides are main, which keeps the ordering consistent for std::sort.
        if (aMain != bMain) return aMain;
        return a.Base < b.Base;
    });
    return images;
}

std::string BaseNameOf(const std::string& path) {
    // A path that ends in a slash gives an empty name.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vlinux
