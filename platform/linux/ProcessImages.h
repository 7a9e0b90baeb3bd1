// The images of a process as one read of its maps showed them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/ElfEntry.h"
#include "platform/linux/ProcMaps.h"

namespace vlinux {

class ProcessImages {
public:
    explicit ProcessImages(std::vector<ModuleImage> images) : images_(std::move(images)) {}
    ProcessImages(const ProcessImages&) = delete;
    ProcessImages& operator=(const ProcessImages&) = delete;

    // Main executable first, then the others in address order.
    const std::vector<ModuleImage>& List() const { return images_; }

    // The entry point of List()[index]. Callers ask for every image in turn, so the first
    // question reads all the headers through its process's memory at once, and the rest are
    // answered from that.
    uint64_t EntryPoint(size_t index, const MemoryReader& read) const;

private:
    std::vector<ModuleImage> images_;
    mutable std::once_flag entriesRead_;
    mutable std::vector<uint64_t> entries_;
};

// The entry points read so far, by file. A file lies at the same distance from its image's
// base in every process that maps it (the C library in all of them), so one snapshot reads
// each file's header from one process's memory. A file is its device, inode, path and extent
// as maps shows them; what was learnt is forgotten at the next enumeration of the processes,
// so a file that has taken an inode freed meanwhile is read anew.
class ImageEntryCache {
public:
    bool Find(const ModuleImage& image, uint64_t& entry);
    void Store(const ModuleImage& image, uint64_t entry);
    void Clear();

private:
    struct Key {
        uint64_t Device, Inode, Size;
        std::string Path;
        bool operator<(const Key& other) const;
    };
    static Key KeyOf(const ModuleImage& image);
    std::mutex lock_;
    // The entry's distance from the base, or no entry (UINT64_MAX).
    std::map<Key, uint64_t> offsets_;
};

// The one cache every process's images use.
ImageEntryCache& SharedImageEntries();

}  // namespace vlinux
