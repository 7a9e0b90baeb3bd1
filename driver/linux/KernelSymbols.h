// The kernel's symbol table as /proc/kallsyms lists it: core kernel symbols by name, and the
// sorted addresses so that the extent of a table can be bounded by the symbol that follows it.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class TKernelSymbols {
public:
    // Parses kallsyms text. Module symbols ("[module]" column) and garbled lines are skipped;
    // the first symbol of a name wins. Hidden addresses (all zero) are not recorded.
    void Parse(const std::string& text);
    // Reads and parses a kallsyms file; false when it cannot be read.
    bool Load(const std::string& path);

    bool Find(const std::string& name, uint64_t& address) const;
    // The lowest symbol address above address; 0 when none.
    uint64_t NextAbove(uint64_t address) const;
    bool Empty() const { return byName_.empty(); }

private:
    std::unordered_map<std::string, uint64_t> byName_;
    std::vector<uint64_t> sorted_;
};
