#include "platform/linux/ProcArgs.h"

#include <algorithm>

namespace vlinux {

std::vector<std::string> SplitEnvironment(std::string_view bytes) {
    std::vector<std::string> strings;
    // Room for every string at once: a snapshot splits one block per process.
    strings.reserve(static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\0')) + 1);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos) end = bytes.size();
        if (end == start) break;  // the empty string that ends the block
        strings.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return strings;
}

std::string JoinCommandLine(std::string_view bytes) {
    while (!bytes.empty() && bytes.back() == '\0') bytes.remove_suffix(1);
    std::string line(bytes);
    // "ls\0-l\0" has lost its last NUL by now and becomes "ls -l"; an empty argument in the middle
    // leaves two blanks.
    for (char& c : line) {
        if (c == '\0') c = ' ';
    }
    return line;
}

}  // namespace vlinux
