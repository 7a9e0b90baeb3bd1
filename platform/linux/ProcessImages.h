// The images of a process as one read of its maps showed them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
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

}  // namespace vlinux
