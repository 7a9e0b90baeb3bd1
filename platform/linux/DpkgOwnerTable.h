// The path -> owning package table of dpkg's database in one flat block of bytes, sorted by
// path, so that it can be kept in a file, mapped and searched without being parsed. The block
// carries the stamp of the database it was made from; a block whose stamp differs is stale.
//
// Layout (native byte order, one machine's cache):
//   header | description offsets (count + 1, uint32) | entries (count, sorted) | text bytes
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vlinux {

// What identifies one state of the database: the status file and the info folder.
struct DpkgStamp {
    uint64_t StatusModifiedNs = 0;
    uint64_t StatusSize = 0;
    uint64_t StatusInode = 0;
    uint64_t InfoModifiedNs = 0;
    uint64_t RootHash = 0;  // of the database's folder name
    bool operator==(const DpkgStamp& other) const;
};

// The stamp of the database under root; false when its status file cannot be looked at.
bool ReadDpkgStamp(const std::string& root, DpkgStamp& stamp);

struct DpkgOwner {
    std::string_view Path;
    uint32_t Description;  // index into the descriptions
};

// The block for these owners; where a path has several owners the first one listed wins.
std::string MakeDpkgOwnerTable(const DpkgStamp& stamp, const std::vector<std::string>& descriptions,
                               std::vector<DpkgOwner> owners);

// A view of a block. Every offset in it is checked before it is followed, so a damaged block
// finds less, never reads outside itself.
class DpkgOwnerTable {
public:
    // False (and the view stays empty) when the block is no table or not of this stamp.
    bool Open(std::string_view block, const DpkgStamp& stamp);
    bool Find(std::string_view path, std::string& description) const;
    size_t PathCount() const { return count_; }

private:
    bool EntryPath(size_t i, std::string_view& path) const;

    std::string_view block_;
    size_t count_ = 0;
    size_t descriptions_ = 0;
    size_t offsetsAt_ = 0, entriesAt_ = 0, textAt_ = 0;
};

}  // namespace vlinux
