// Fuzzes the /proc/PID/maps parser and the module images built from its entries.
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
    if (vlinux::UnescapeMapsPath(text).size() > size) __builtin_trap();
    return 0;
}
