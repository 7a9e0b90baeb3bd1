// The base of every named record (processes, modules, drivers, used DLLs) and their one order.
#pragma once

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "platform/rtl/SysUtils.h"

struct TBaseNamedObject {
    bool HasName = false;  // true once the system gave the names; false for a placeholder
    AnsiString Name;       // short name as the system gives it, or a placeholder
    AnsiString FullName;   // full name exactly as the system reports it, or the same placeholder
};

// By Name without regard to case: the lower-cased names compared as unsigned bytes, a proper
// prefix first.
bool NameLess(const TBaseNamedObject& a, const TBaseNamedObject& b);

// The key NameLess compares: the lower-cased name.
AnsiString NameKey(const TBaseNamedObject& object);

// Sorts [first, last) into NameLess order (records of equal names in no fixed order), lower-casing
// each name once instead of at every comparison: a list of thousands is sorted in a moment.
template <class Iterator>
void SortByName(Iterator first, Iterator last)
{
    using Record = typename std::iterator_traits<Iterator>::value_type;
    std::vector<std::pair<AnsiString, size_t>> keys;
    keys.reserve(static_cast<size_t>(std::distance(first, last)));
    for (Iterator it = first; it != last; ++it) keys.emplace_back(NameKey(*it), keys.size());
    std::sort(keys.begin(), keys.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Record> sorted;
    sorted.reserve(keys.size());
    for (const auto& key : keys) sorted.push_back(std::move(first[static_cast<long>(key.second)]));
    std::move(sorted.begin(), sorted.end(), first);
}
