// The images of a process as one read of its maps showed them, and the short-lived cache that
// lets every call of one list build share that read.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/Win32.h"
#include "platform/linux/ElfEntry.h"
#include "platform/linux/ProcMaps.h"
#include "platform/linux/ProcessIdentity.h"

namespace vlinux {

class ProcessImages {
public:
    explicit ProcessImages(std::vector<ModuleImage> images) : images_(std::move(images)) {}
    ProcessImages(const ProcessImages&) = delete;
    ProcessImages& operator=(const ProcessImages&) = delete;

    // Main executable first, then the others in address order.
    const std::vector<ModuleImage>& List() const { return images_; }

    // The entry point of List()[index]. Callers ask for every image in turn, each through a
    // handle of its own, so the first question reads all the headers through its process's
    // memory at once, and the rest are answered from that.
    uint64_t EntryPoint(size_t index, const MemoryReader& read) const;

private:
    std::vector<ModuleImage> images_;
    mutable std::once_flag entriesRead_;
    mutable std::vector<uint64_t> entries_;
};

// Image lists kept for a moment: long enough for one build of every list (which opens each
// process once per module and name), short enough that a library loaded later appears at the
// next refresh. An entry serves only the process it was read from, still running the same
// program: same root, pid, start time and image signature. So a pid that was reused, even
// within the clock tick of the start time, and a process that has exec'd read their maps anew.
class ImageCache {
public:
    static constexpr std::chrono::milliseconds kLifetime{1000};

    std::shared_ptr<const ProcessImages> Find(const std::string& root, DWORD pid,
                                              const ProcessIdentity& identity);
    void Store(const std::string& root, DWORD pid, const ProcessIdentity& identity,
               std::shared_ptr<const ProcessImages> images);
    void Clear();

private:
    using Clock = std::chrono::steady_clock;
    struct Entry {
        std::string Root;
        ProcessIdentity Identity;
        Clock::time_point Made;
        std::shared_ptr<const ProcessImages> Images;
    };
    // Expired entries are swept when the table has grown to this many, which then doubles
    // when most entries are still young (a machine with more processes than that).
    static constexpr size_t kFirstSweep = 1024;

    std::mutex lock_;
    std::unordered_map<DWORD, Entry> entries_;
    size_t sweepAt_ = kFirstSweep;
};

// The one cache the process objects share.
ImageCache& SharedImageCache();

}  // namespace vlinux
