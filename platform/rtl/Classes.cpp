#include "platform/rtl/Classes.h"

#include <algorithm>

void TList::Pack()
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), nullptr), FItems.end());
}

int TList::IndexOf(const void* item) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i] == item) return static_cast<int>(i);
    return -1;
}

int TStringList::IndexOf(const AnsiString& s) const
{
    for (size_t i = 0; i < FStrings.size(); ++i)
        if (AnsiLowerCase(FStrings[i]) == AnsiLowerCase(s)) return static_cast<int>(i);
    return -1;
}

AnsiString LinesText(const std::vector<AnsiString>& strings)
{
    size_t length = 0;
    for (const AnsiString& s : strings) length += s.size() + 2;
    AnsiString text;
    text.reserve(length);
    for (const AnsiString& s : strings) {
        text += s;
        text += "\r\n";
    }
    return text;
}

AnsiString TStringList::Text() const
{
    return LinesText(FStrings);
}

void TStringList::SetText(const AnsiString& text)
{
    FStrings.clear();
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            FStrings.push_back(text.substr(start, i - start));
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
        ++i;
    }
    if (start < text.size()) FStrings.push_back(text.substr(start));
    Changed();
}
