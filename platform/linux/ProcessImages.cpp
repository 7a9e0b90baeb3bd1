#include "platform/linux/ProcessImages.h"

#include <unistd.h>

#include <tuple>

namespace vlinux {

uint64_t ProcessImages::EntryPoint(size_t index, const MemoryReader& read) const {
    std::call_once(entriesRead_, [&] {
        static const uint64_t pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        ImageEntryCache& cache = SharedImageEntries();
        entries_.reserve(images_.size());
        for (const ModuleImage& image : images_) {
            uint64_t entry = 0;
            if (!cache.Find(image, entry) &&
                MappedImageEntryPoint(image.Base, image.End, pageSize, read, entry))
                cache.Store(image, entry);
            entries_.push_back(entry);
        }
    });
    return index < entries_.size() ? entries_[index] : 0;
}

namespace {
constexpr uint64_t kNoEntry = UINT64_MAX;
}  // namespace

bool ImageEntryCache::Key::operator<(const Key& other) const {
    return std::tie(Device, Inode, Size, Path) <
           std::tie(other.Device, other.Inode, other.Size, other.Path);
}

ImageEntryCache::Key ImageEntryCache::KeyOf(const ModuleImage& image) {
    return {image.Device, image.Inode, image.End - image.Base, image.Path};
}

bool ImageEntryCache::Find(const ModuleImage& image, uint64_t& entry) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = offsets_.find(KeyOf(image));
    if (found == offsets_.end()) return false;
    entry = found->second == kNoEntry ? 0 : image.Base + found->second;
    return true;
}

void ImageEntryCache::Store(const ModuleImage& image, uint64_t entry) {
    std::lock_guard<std::mutex> guard(lock_);
    offsets_[KeyOf(image)] = entry == 0 ? kNoEntry : entry - image.Base;
}

void ImageEntryCache::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    offsets_.clear();
}

ImageEntryCache& SharedImageEntries() {
    static ImageEntryCache cache;
    return cache;
}

}  // namespace vlinux
