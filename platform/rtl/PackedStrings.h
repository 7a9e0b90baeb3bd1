// A list of texts kept end to end in one block. Every process record holds its environment
// strings, and only the one shown reads them: as a vector of strings they cost an allocation
// each (about forty per process), here two for the whole list.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "platform/rtl/SysUtils.h"

class TPackedStrings {
public:
    TPackedStrings() = default;
    TPackedStrings(std::initializer_list<AnsiString> strings);
    // Implicit, so that a list of strings can be handed in where these are kept.
    TPackedStrings(const std::vector<AnsiString>& strings);

    size_t Count() const { return FEnds.size(); }
    bool Empty() const { return FEnds.empty(); }
    // The string at index (below Count), valid while the list lives unchanged.
    std::string_view operator[](size_t index) const;
    // Each string as a string of its own, in order.
    std::vector<AnsiString> Strings() const;

    friend bool operator==(const TPackedStrings& a, const TPackedStrings& b)
    {
        return a.FEnds == b.FEnds && a.FBytes == b.FBytes;
    }
    friend bool operator==(const TPackedStrings& a, const std::vector<AnsiString>& b);

private:
    template <class List>
    void Assign(const List& strings);

    AnsiString FBytes;            // the strings, one after the other
    std::vector<uint32_t> FEnds;  // where each string ends in FBytes
};
