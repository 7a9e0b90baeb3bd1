// The dpkg status parser over arbitrary text: every field it hands out lies inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/linux/DpkgParse.h"

namespace {

void CheckInside(std::string_view text, std::string_view field)
{
    // An absent field may be a default view with null data(), which the address check below would
    // reject.
    if (field.empty()) return;
    // Compares addresses, not contents, so a field copied elsewhere fails too; ending exactly at
    // the text's end is allowed.
    if (field.data() < text.data() || field.data() + field.size() > text.data() + text.size() ||
        field.find('\n') != std::string_view::npos) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    vlinux::ParseDpkgStatus(text, [&](const vlinux::DpkgPackage& package) {
        // Only the name must be present, as CheckInside lets empty fields pass.
        if (package.Name.empty()) std::abort();
        CheckInside(text, package.Name);
        CheckInside(text, package.Architecture);
        CheckInside(text, package.MultiArch);
        CheckInside(text, package.ShortDescription);
    });
    return 0;
}
