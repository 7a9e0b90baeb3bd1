#include "program/sysinfo/NamedObject.h"

#include <algorithm>

bool NameLess(const TBaseNamedObject& a, const TBaseNamedObject& b)
{
    const AnsiString left = AnsiLowerCase(a.Name);
    const AnsiString right = AnsiLowerCase(b.Name);
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
}

AnsiString NameKey(const TBaseNamedObject& object)
{
    return AnsiLowerCase(object.Name);
}
