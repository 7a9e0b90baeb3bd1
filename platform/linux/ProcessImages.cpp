/*
 * Works out the entry points of an image list on first demand and keeps recent lists by pid for a
 * second. Callers share ownership of a list, so it stays valid for them after its cache entry is
 * replaced, swept or cleared. One mutex guards the table and its sweep threshold.
 */
#include "platform/linux/ProcessImages.h"

#include <unistd.h>

#include <algorithm>

namespace vlinux {

uint64_t ProcessImages::EntryPoint(size_t index, const MemoryReader& read) const {
    // Concurrent first callers wait here until one has filled the table; the `read` of later
    // callers goes unused.
    std::call_once(entriesRead_, [&] {
        static const uint64_t pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        entries_.reserve(images_.size());
        for (const ModuleImage& image : images_)
            entries_.push_back(MappedImageEntryPoint(image.Base, image.End, pageSize, read));
    });
    return index < entries_.size() ? entries_[index] : 0;
}

std::shared_ptr<const ProcessImages> ImageCache::Find(const std::string& root, DWORD pid,
                                                      const ProcessIdentity& identity) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto found = entries_.find(pid);
    if (found == entries_.end()) return nullptr;
    const Entry& entry = found->second;
    // A stale entry is only passed over here; it stays until Store replaces or sweeps it, or Clear
    // runs.
    if (entry.Identity.StartTime != identity.StartTime || !entry.Identity.SameImage(identity) ||
        entry.Root != root || Clock::now() - entry.Made >= kLifetime)
        return nullptr;
    return entry.Images;
}

void ImageCache::Store(const std::string& root, DWORD pid, const ProcessIdentity& identity,
                       std::shared_ptr<const ProcessImages> images) {
    std::lock_guard<std::mutex> guard(lock_);
    const auto now = Clock::now();
    if (entries_.size() >= sweepAt_) {
        for (auto it = entries_.begin(); it != entries_.end();)
            it = now - it->second.Made >= kLifetime ? entries_.erase(it) : std::next(it);
        // With 900 young entries left the next sweep waits for 1800; with 100 left, for 1024.
        sweepAt_ = std::max(kFirstSweep, 2 * entries_.size());
    }
    entries_[pid] = Entry{root, identity, now, std::move(images)};
}

void ImageCache::Clear() {
    std::lock_guard<std::mutex> guard(lock_);
    entries_.clear();
    sweepAt_ = kFirstSweep;
}

ImageCache& SharedImageCache() {
    static ImageCache cache;
    return cache;
}

}  // namespace vlinux
