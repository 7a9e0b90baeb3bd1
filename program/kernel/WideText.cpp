#include "program/kernel/WideText.h"

#include <algorithm>
#include <limits>

AnsiString WideToAnsi(const WCHAR* text, size_t units)
{
    if (units == 0) return AnsiString();
    const int count = static_cast<int>(std::min<size_t>(units, std::numeric_limits<int>::max()));
    const int length = WideCharToMultiByte(CP_ACP, 0, text, count, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return AnsiString();
    AnsiString result(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, count, &result[0], length, nullptr, nullptr);
    return result;
}
