// Fuzzes the /proc/PID/maps parser and the module images built from its entries, and checks
// that the images read straight from the text are the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/linux/ProcMaps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto entries = vlinux::ParseMaps(text);
    // The first entry's path as the executable, so that the ordering is exercised too.
    const std::string exe = entries.empty() ? std::string() : entries.front().Path;
    const auto images = vlinux::BuildModuleImages(entries, exe);
    for (const auto& image : images) {
        if (image.End < image.Base) __builtin_trap();
        vlinux::BaseNameOf(image.Path);
    }
    // Read straight from the text, the images are the same.
    const auto direct = vlinux::ModuleImagesOfMaps(text, exe);
    if (direct.size() != images.size()) __builtin_trap();
    for (size_t i = 0; i < direct.size(); ++i)
        if (direct[i].Base != images[i].Base || direct[i].End != images[i].End ||
            direct[i].Path != images[i].Path || direct[i].Device != images[i].Device ||
            direct[i].Inode != images[i].Inode)
            __builtin_trap();
    if (vlinux::UnescapeMapsPath(text).size() > size) __builtin_trap();
    return 0;
}
