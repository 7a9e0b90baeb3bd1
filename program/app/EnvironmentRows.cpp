#include "program/app/EnvironmentRows.h"

#include <map>

namespace {

std::vector<AnsiString> SplitLines(const AnsiString& text)
{
    std::vector<AnsiString> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

AnsiString NameOf(const AnsiString& line)
{
    const size_t eq = line.find('=');
    return eq == AnsiString::npos ? AnsiString() : line.substr(0, eq);
}

}  // namespace

std::vector<std::pair<AnsiString, AnsiString>> EnvironmentRows(const AnsiString& environment)
{
    const std::vector<AnsiString> lines = SplitLines(environment);
    // The value of the first line of each name, by lower-cased name.
    std::map<AnsiString, AnsiString> firstValues;
    for (const AnsiString& line : lines) {
        const AnsiString name = NameOf(line);
        if (!name.empty()) firstValues.emplace(AnsiLowerCase(name), line.substr(name.size() + 1));
    }
    std::vector<std::pair<AnsiString, AnsiString>> rows;
    rows.reserve(lines.size());
    for (const AnsiString& line : lines) {
        const AnsiString name = NameOf(line);
        if (name.empty())
            rows.emplace_back(AnsiString(), line);
        else
            rows.emplace_back(name, firstValues[AnsiLowerCase(name)]);
    }
    return rows;
}
