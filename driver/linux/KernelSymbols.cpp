/*
 * Turns kallsyms text into two views of one parse: a map that Find searches by name, and a sorted
 * list of distinct addresses that NextAbove searches by position. Load reads the whole file and
 * hands it to Parse, which clears both views first, so each parse replaces the last. A file that
 * cannot be opened leaves the earlier table in place.
 */
#include "driver/linux/KernelSymbols.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

void TKernelSymbols::Parse(const std::string& text) {
    byName_.clear();
    sorted_.clear();
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // "ffffffff81000000 T _text" or "... t name\t[module]"
        std::istringstream fields(line);
        std::string addressText, type, name, module;
        if (!(fields >> addressText >> type >> name)) continue;
        if (fields >> module) continue;  // a module's symbol
        if (addressText.empty() || addressText.size() > 16 || type.size() != 1) continue;
        char* end = nullptr;
        errno = 0;
        const unsigned long long address = std::strtoull(addressText.c_str(), &end, 16);
        if (errno != 0 || !end || *end != '\0' || address == 0) continue;
        // emplace keeps the address already stored under a repeated name; the later address still
        // enters sorted_ and can bound a table.
        byName_.emplace(name, static_cast<uint64_t>(address));
        sorted_.push_back(static_cast<uint64_t>(address));
    }
    std::sort(sorted_.begin(), sorted_.end());
    sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
}

bool TKernelSymbols::Load(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    Parse(text.str());
    return true;
}

bool TKernelSymbols::Find(const std::string& name, uint64_t& address) const {
    const auto it = byName_.find(name);
    if (it == byName_.end()) return false;
    address = it->second;
    return true;
}

uint64_t TKernelSymbols::NextAbove(uint64_t address) const {
    // Strictly above: with 0x1000 and 0x2000 listed, 0x1000 gives 0x2000.
    const auto it = std::upper_bound(sorted_.begin(), sorted_.end(), address);
    return it == sorted_.end() ? 0 : *it;
}
