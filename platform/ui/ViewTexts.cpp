#include "platform/ui/ViewTexts.h"

#include <algorithm>
#include <numeric>

namespace {

// Each column at its fitted width, but no wider than limit (nor narrower than as written).
std::vector<int> Limited(const std::vector<int>& written, const std::vector<int>& fitted, int limit)
{
    std::vector<int> widths(fitted.size());
    for (size_t c = 0; c < fitted.size(); ++c)
        widths[c] = std::min(fitted[c], std::max(written[c], limit));
    return widths;
}

long long Sum(const std::vector<int>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0LL);
}

}  // namespace

std::vector<int> FitColumnWidths(const std::vector<int>& written, const std::vector<int>& wanted,
                                 int room)
{
    std::vector<int> fitted(written.size());
    for (size_t c = 0; c < written.size(); ++c)
        fitted[c] = std::max(written[c], c < wanted.size() ? wanted[c] : 0);
    if (room <= 0 || Sum(fitted) <= room) return fitted;
    // The widest columns give way first: the largest limit at which all fit, found by halving
    // (the columns narrower than it keep their whole texts).
    int low = 0, high = *std::max_element(fitted.begin(), fitted.end());
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (Sum(Limited(written, fitted, middle)) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    return Limited(written, fitted, low);
}

AnsiString TooltipText(const AnsiString& text, size_t lineLength)
{
    if (lineLength == 0) return text;
    AnsiString shown;
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        const size_t newline = text.find('\n', lineStart);
        const size_t lineEnd = newline == AnsiString::npos ? text.size() : newline;
        size_t start = lineStart;
        while (lineEnd - start > lineLength) {
            size_t cut = start + lineLength;
            const size_t soft = text.find_last_of("/ ", cut - 1);
            if (soft != AnsiString::npos && soft >= start + lineLength / 2) cut = soft + 1;
            shown.append(text, start, cut - start);
            shown += '\n';
            start = cut;
        }
        shown.append(text, start, lineEnd - start);
        if (newline == AnsiString::npos) break;
        shown += '\n';
        lineStart = newline + 1;
    }
    return shown;
}
