#include "platform/rtl/PackedStrings.h"

template <class List>
void TPackedStrings::Assign(const List& strings)
{
    size_t length = 0;
    for (const AnsiString& s : strings) length += s.size();
    FBytes.reserve(length);
    FEnds.reserve(strings.size());
    for (const AnsiString& s : strings) {
        FBytes += s;
        FEnds.push_back(static_cast<uint32_t>(FBytes.size()));
    }
}

TPackedStrings::TPackedStrings(std::initializer_list<AnsiString> strings)
{
    Assign(strings);
}

TPackedStrings::TPackedStrings(const std::vector<AnsiString>& strings)
{
    Assign(strings);
}

std::string_view TPackedStrings::operator[](size_t index) const
{
    const uint32_t start = index == 0 ? 0 : FEnds.at(index - 1);
    return std::string_view(FBytes).substr(start, FEnds.at(index) - start);
}

std::vector<AnsiString> TPackedStrings::Strings() const
{
    std::vector<AnsiString> strings;
    strings.reserve(Count());
    for (size_t i = 0; i < Count(); ++i) strings.emplace_back((*this)[i]);
    return strings;
}

bool operator==(const TPackedStrings& a, const std::vector<AnsiString>& b)
{
    if (a.Count() != b.size()) return false;
    for (size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}
