#include "platform/linux/DpkgOwnerTable.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace vlinux {

namespace {

constexpr char kMagic[8] = {'V', 'T', 'D', 'P', 'K', 'G', 'O', '1'};

struct Header {
    char Magic[8];
    uint64_t StatusModifiedNs, StatusSize, StatusInode, InfoModifiedNs, RootHash;
    uint32_t DescriptionCount;
    uint32_t PathCount;
    uint64_t TextBytes;
};

struct Entry {
    uint32_t PathAt;  // from the start of the text bytes
    uint32_t PathLength;
    uint32_t Description;
};

template <typename T>
T ReadAt(std::string_view block, size_t at) {
    T value;
    std::memcpy(&value, block.data() + at, sizeof value);
    return value;
}

template <typename T>
void Append(std::string& block, const T& value) {
    block.append(reinterpret_cast<const char*>(&value), sizeof value);
}

uint64_t Nanoseconds(const timespec& time) {
    return uint64_t(time.tv_sec) * 1000000000u + uint64_t(time.tv_nsec);
}

uint64_t Fnv1a(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    return hash;
}

}  // namespace

bool DpkgStamp::operator==(const DpkgStamp& other) const {
    return StatusModifiedNs == other.StatusModifiedNs && StatusSize == other.StatusSize &&
           StatusInode == other.StatusInode && InfoModifiedNs == other.InfoModifiedNs &&
           RootHash == other.RootHash;
}

bool ReadDpkgStamp(const std::string& root, DpkgStamp& stamp) {
    struct stat status, info;
    if (::stat((root + "/status").c_str(), &status) != 0) return false;
    // dpkg renames each package's new .list into info/, which changes the folder's time.
    if (::stat((root + "/info").c_str(), &info) != 0) info = {};
    stamp.StatusModifiedNs = Nanoseconds(status.st_mtim);
    stamp.StatusSize = static_cast<uint64_t>(status.st_size);
    stamp.StatusInode = static_cast<uint64_t>(status.st_ino);
    stamp.InfoModifiedNs = Nanoseconds(info.st_mtim);
    stamp.RootHash = Fnv1a(root);
    return true;
}

std::string MakeDpkgOwnerTable(const DpkgStamp& stamp, const std::vector<std::string>& descriptions,
                               std::vector<DpkgOwner> owners) {
    std::stable_sort(owners.begin(), owners.end(),
                     [](const DpkgOwner& a, const DpkgOwner& b) { return a.Path < b.Path; });
    owners.erase(
        std::unique(owners.begin(), owners.end(),
                    [](const DpkgOwner& a, const DpkgOwner& b) { return a.Path == b.Path; }),
        owners.end());

    uint64_t textBytes = 0;
    for (const std::string& d : descriptions) textBytes += d.size();
    for (const DpkgOwner& o : owners) textBytes += o.Path.size();
    constexpr uint64_t kMax = std::numeric_limits<uint32_t>::max();
    if (textBytes > kMax || owners.size() > kMax || descriptions.size() >= kMax) return {};

    Header header{};
    std::memcpy(header.Magic, kMagic, sizeof kMagic);
    header.StatusModifiedNs = stamp.StatusModifiedNs;
    header.StatusSize = stamp.StatusSize;
    header.StatusInode = stamp.StatusInode;
    header.InfoModifiedNs = stamp.InfoModifiedNs;
    header.RootHash = stamp.RootHash;
    header.DescriptionCount = static_cast<uint32_t>(descriptions.size());
    header.PathCount = static_cast<uint32_t>(owners.size());
    header.TextBytes = textBytes;

    std::string block;
    block.reserve(sizeof header + (descriptions.size() + 1) * sizeof(uint32_t) +
                  owners.size() * sizeof(Entry) + textBytes);
    Append(block, header);
    uint32_t at = 0;
    for (const std::string& d : descriptions) {
        Append(block, at);
        at += static_cast<uint32_t>(d.size());
    }
    Append(block, at);
    for (const DpkgOwner& o : owners) {
        Append(block, Entry{at, static_cast<uint32_t>(o.Path.size()), o.Description});
        at += static_cast<uint32_t>(o.Path.size());
    }
    for (const std::string& d : descriptions) block += d;
    for (const DpkgOwner& o : owners) block += o.Path;
    return block;
}

bool DpkgOwnerTable::Open(std::string_view block, const DpkgStamp& stamp) {
    *this = DpkgOwnerTable();
    if (block.size() < sizeof(Header)) return false;
    const Header header = ReadAt<Header>(block, 0);
    const DpkgStamp made{header.StatusModifiedNs, header.StatusSize, header.StatusInode,
                         header.InfoModifiedNs, header.RootHash};
    if (std::memcmp(header.Magic, kMagic, sizeof kMagic) != 0 || !(made == stamp)) return false;
    // 64-bit sums of 32-bit counts cannot wrap.
    const uint64_t offsetsAt = sizeof(Header);
    const uint64_t entriesAt =
        offsetsAt + (uint64_t(header.DescriptionCount) + 1) * sizeof(uint32_t);
    const uint64_t textAt = entriesAt + uint64_t(header.PathCount) * sizeof(Entry);
    if (header.TextBytes > block.size() || textAt != block.size() - header.TextBytes) return false;
    block_ = block;
    count_ = header.PathCount;
    descriptions_ = header.DescriptionCount;
    offsetsAt_ = offsetsAt;
    entriesAt_ = entriesAt;
    textAt_ = textAt;
    return true;
}

bool DpkgOwnerTable::EntryPath(size_t i, std::string_view& path) const {
    const Entry entry = ReadAt<Entry>(block_, entriesAt_ + i * sizeof(Entry));
    const size_t textBytes = block_.size() - textAt_;
    if (entry.PathAt > textBytes || entry.PathLength > textBytes - entry.PathAt) return false;
    path = block_.substr(textAt_ + entry.PathAt, entry.PathLength);
    return true;
}

bool DpkgOwnerTable::Find(std::string_view path, std::string& description) const {
    size_t low = 0, high = count_;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        std::string_view at;
        if (!EntryPath(middle, at)) return false;
        const int order = at.compare(path);
        if (order < 0) {
            low = middle + 1;
        } else if (order > 0) {
            high = middle;
        } else {
            const Entry entry = ReadAt<Entry>(block_, entriesAt_ + middle * sizeof(Entry));
            if (entry.Description >= descriptions_) return false;
            const size_t at = offsetsAt_ + entry.Description * sizeof(uint32_t);
            const uint32_t begin = ReadAt<uint32_t>(block_, at);
            const uint32_t end = ReadAt<uint32_t>(block_, at + sizeof(uint32_t));
            const size_t textBytes = block_.size() - textAt_;
            if (begin > end || end > textBytes) return false;
            description.assign(block_.data() + textAt_ + begin, end - begin);
            return true;
        }
    }
    return false;
}

}  // namespace vlinux
