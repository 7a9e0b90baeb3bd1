#include "platform/linux/ProcMaps.h"

#include <algorithm>
#include <map>

#include "platform/linux/TextScan.h"

namespace vlinux {

namespace {

// One line with its path as the kernel wrote it (escaped).
struct MapsLine {
    uint64_t Start = 0;
    uint64_t End = 0;
    bool Readable = false;
    bool Executable = false;
    uint64_t Offset = 0;
    uint64_t Device = 0;
    uint64_t Inode = 0;
    std::string_view RawPath;
};

bool ParseMapsLine(std::string_view line, MapsLine& entry) {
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
    if (perms.size() != 4) return false;
    entry.Readable = perms[0] == 'r';
    entry.Executable = perms[2] == 'x';
    if (!ParseHex(offset, entry.Offset)) return false;
    const size_t colon = device.find(':');
    uint64_t major = 0, minor = 0;
    if (colon == std::string_view::npos || !ParseHex(device.substr(0, colon), major) ||
        !ParseHex(device.substr(colon + 1), minor) || major > UINT32_MAX || minor > UINT32_MAX)
        return false;
    entry.Device = major << 32 | minor;
    if (!ParseDecimal(inode, entry.Inode)) return false;
    // The path is the rest of the line after the padding; it may hold blanks itself.
    entry.RawPath = tokens.Rest();
    return true;
}

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

// The extent of every image, gathered mapping by mapping.
class ImageExtents {
public:
    void Add(std::string_view path, uint64_t start, uint64_t end, bool executable, uint64_t device,
             uint64_t inode) {
        const bool isFile = !path.empty() && path[0] == '/';
        if (!isFile && path != "[vdso]") return;
        // An image's mappings mostly follow each other: the last one found is tried first.
        if (!last_ || *lastPath_ != path) {
            const auto found = byPath_.try_emplace(std::string(path)).first;
            lastPath_ = &found->first;
            last_ = &found->second;
        }
        if (start < last_->Base) {
            last_->Device = device;
            last_->Inode = inode;
        }
        last_->Base = std::min(last_->Base, start);
        last_->End = std::max(last_->End, end);
        last_->Executable = last_->Executable || executable;
    }

    std::vector<ModuleImage> Images(const std::string& exePath) const {
        std::vector<ModuleImage> images;
        for (const auto& [path, extent] : byPath_) {
            if (extent.Executable)
                images.push_back({extent.Base, extent.End, path, extent.Device, extent.Inode});
        }
        std::sort(images.begin(), images.end(), [&](const ModuleImage& a, const ModuleImage& b) {
            const bool aMain = !exePath.empty() && a.Path == exePath;
            const bool bMain = !exePath.empty() && b.Path == exePath;
            if (aMain != bMain) return aMain;
            return a.Base < b.Base;
        });
        return images;
    }

private:
    struct Extent {
        uint64_t Base = UINT64_MAX;
        uint64_t End = 0;
        bool Executable = false;
        uint64_t Device = 0;
        uint64_t Inode = 0;
    };
    std::map<std::string, Extent, std::less<>> byPath_;
    const std::string* lastPath_ = nullptr;
    Extent* last_ = nullptr;
};

}  // namespace

std::vector<MapsEntry> ParseMaps(std::string_view text) {
    std::vector<MapsEntry> entries;
    entries.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    LineScanner lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        MapsLine entry;
        if (ParseMapsLine(line, entry))
            entries.push_back({entry.Start, entry.End, entry.Readable, entry.Executable,
                               entry.Offset, entry.Device, entry.Inode,
                               UnescapeMapsPath(entry.RawPath)});
    }
    return entries;
}

std::string UnescapeMapsPath(std::string_view path) {
    // Most paths have nothing to undo.
    if (path.find('\\') == std::string_view::npos) return std::string(path);
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '\\' && i + 3 < path.size() && IsOctal(path[i + 1]) &&
            IsOctal(path[i + 2]) && IsOctal(path[i + 3])) {
            const int value =
                (path[i + 1] - '0') * 64 + (path[i + 2] - '0') * 8 + (path[i + 3] - '0');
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
    ImageExtents extents;
    for (const MapsEntry& entry : maps)
        extents.Add(entry.Path, entry.Start, entry.End, entry.Executable, entry.Device,
                    entry.Inode);
    return extents.Images(exePath);
}

std::vector<ModuleImage> ModuleImagesOfMaps(std::string_view text, const std::string& exePath) {
    ImageExtents extents;
    LineScanner lines(text);
    std::string_view line;
    std::string unescaped;
    while (lines.Next(line)) {
        MapsLine entry;
        if (!ParseMapsLine(line, entry)) continue;
        std::string_view path = entry.RawPath;
        if (path.find('\\') != std::string_view::npos) {
            unescaped = UnescapeMapsPath(path);
            path = unescaped;
        }
        extents.Add(path, entry.Start, entry.End, entry.Executable, entry.Device, entry.Inode);
    }
    return extents.Images(exePath);
}

std::string BaseNameOf(const std::string& path) {
    // A path that ends in a slash gives an empty name.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace vlinux
