#include "program/app/EnvironmentRows.h"

#include <map>

#include "platform/ProcessHelpers.h"

namespace {

AnsiString NameOf(const AnsiString& line)
{
    const size_t eq = line.find('=');
    return eq == AnsiString::npos ? AnsiString() : line.substr(0, eq);
}

AnsiString Shown(const AnsiString& text)
{
    if (text.find_first_of("\r\n") == AnsiString::npos) return text;
    AnsiString shown;
    for (const char c : text)
        shown += c == '\n' ? AnsiString("\\n") : c == '\r' ? AnsiString("\\r") : AnsiString(1, c);
    return shown;
}

}  // namespace

std::vector<std::pair<AnsiString, AnsiString>> EnvironmentRows(
    const std::vector<AnsiString>& strings)
{
    const std::vector<AnsiString> lines = EnvironmentLines(strings);
    // The value of the first line of each name, by the name's key.
    std::map<AnsiString, AnsiString> firstValues;
    for (const AnsiString& line : lines) {
        const AnsiString name = NameOf(line);
        if (!name.empty())
            firstValues.emplace(EnvironmentNameKey(name), line.substr(name.size() + 1));
    }
    std::vector<std::pair<AnsiString, AnsiString>> rows;
    rows.reserve(lines.size());
    for (const AnsiString& line : lines) {
        const AnsiString name = NameOf(line);
        if (name.empty())
            rows.emplace_back(AnsiString(), Shown(line));
        else
            rows.emplace_back(Shown(name), Shown(firstValues[EnvironmentNameKey(name)]));
    }
    return rows;
}
