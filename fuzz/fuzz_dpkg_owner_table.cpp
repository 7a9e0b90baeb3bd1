// The cached owner table: any bytes opened as a table (with the stamp they claim) are searched
// without reading outside them; and a table made from the input's lines finds every line with
// the first owner that listed it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/linux/DpkgOwnerTable.h"

namespace {

void SearchAsGiven(std::string_view bytes)
{
    // The stamp is the one the bytes claim, so the search itself is reached.
    vlinux::DpkgStamp stamp;
    if (bytes.size() >= 8 + sizeof stamp.StatusModifiedNs * 5) {
        uint64_t fields[5];
        std::memcpy(fields, bytes.data() + 8, sizeof fields);
        stamp = {fields[0], fields[1], fields[2], fields[3], fields[4]};
    }
    // A copy of exactly the input's length, so that a read past it is caught.
    const std::vector<char> block(bytes.begin(), bytes.end());
    vlinux::DpkgOwnerTable table;
    if (!table.Open(std::string_view(block.data(), block.size()), stamp)) return;
    std::string description;
    for (const char* path : {"", "/", "/usr/bin/x", "\xff\xff\xff"}) table.Find(path, description);
    table.Find(bytes.substr(bytes.size() / 2), description);
}

void RoundTrip(std::string_view text)
{
    std::vector<std::string> descriptions = {"first", "second", "third"};
    std::vector<vlinux::DpkgOwner> owners;
    std::map<std::string_view, uint32_t> expected;
    uint32_t line = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view path = text.substr(at, end - at);
        const uint32_t owner = line++ % 3;
        owners.push_back({path, owner});
        expected.emplace(path, owner);  // the first owner stays
        at = end + 1;
    }
    const vlinux::DpkgStamp stamp{1, 2, 3, 4, 5};
    const std::string block = vlinux::MakeDpkgOwnerTable(stamp, descriptions, owners);
    vlinux::DpkgOwnerTable table;
    if (!table.Open(block, stamp) || table.PathCount() != expected.size()) std::abort();
    for (const auto& [path, owner] : expected) {
        std::string description;
        if (!table.Find(path, description) || description != descriptions[owner]) std::abort();
    }
    vlinux::DpkgOwnerTable stale;
    if (stale.Open(block, vlinux::DpkgStamp{1, 2, 3, 4, 6})) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    SearchAsGiven(bytes);
    RoundTrip(bytes);
    return 0;
}
