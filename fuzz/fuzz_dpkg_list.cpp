// The dpkg .list parser over arbitrary text: paths are non-empty lines inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/DpkgParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t total = 0;
    vlinux::ParseDpkgList(text, [&](std::string_view path) {
        if (path.empty() || path.find('\n') != std::string_view::npos ||
            path.data() < text.data() || path.data() + path.size() > text.data() + text.size()) {
            std::abort();
        }
        total += path.size() + 1;
    });
    if (total > size + 1) std::abort();
    return 0;
}
