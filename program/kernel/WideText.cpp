#include "program/kernel/WideText.h"

#include <algorithm>
#include <limits>

// No ANSI code page needs more than three bytes for one UTF-16 unit (UTF-8 takes three, or four
// for a pair of two): one conversion into room of that size, without asking for the length first.
constexpr size_t MaximumBytesPerUnit = 3;

AnsiString WideToAnsi(const WCHAR* text, size_t units)
{
    if (units == 0) return AnsiString();
    const size_t count =
        std::min<size_t>(units, std::numeric_limits<int>::max() / MaximumBytesPerUnit);
    AnsiString result(count * MaximumBytesPerUnit, '\0');
    const int length = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(count), &result[0],
                                           static_cast<int>(result.size()), nullptr, nullptr);
    result.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return result;
}
