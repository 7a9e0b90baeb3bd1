#include "platform/linux/ProcessImages.h"

#include <unistd.h>

namespace vlinux {

uint64_t ProcessImages::EntryPoint(size_t index, const MemoryReader& read) const {
    std::call_once(entriesRead_, [&] {
        static const uint64_t pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
        entries_.reserve(images_.size());
        for (const ModuleImage& image : images_)
            entries_.push_back(MappedImageEntryPoint(image.Base, image.End, pageSize, read));
    });
    return index < entries_.size() ? entries_[index] : 0;
}

}  // namespace vlinux
