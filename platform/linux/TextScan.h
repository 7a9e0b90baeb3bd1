// Small scanners over /proc texts: lines, blank-separated tokens, numbers. None allocates.
#pragma once

#include <cstdint>
#include <string_view>

namespace vlinux {

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline std::string_view Trim(std::string_view s) {
    while (!s.empty() && (IsBlank(s.front()) || s.front() == '\n')) s.remove_prefix(1);
    while (!s.empty() && (IsBlank(s.back()) || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

inline bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Digits only, no sign, no overflow.
bool ParseDecimal(std::string_view s, uint64_t& value);
// Hexadecimal digits, an optional "0x" first, no overflow.
bool ParseHex(std::string_view s, uint64_t& value);

// Lines of a text, without their '\n'; the last line needs no '\n'.
class LineScanner {
public:
    explicit LineScanner(std::string_view text) : rest_(text) {}
    bool Next(std::string_view& line);

private:
    std::string_view rest_;
};

// Tokens separated by runs of blanks.
class TokenScanner {
public:
    explicit TokenScanner(std::string_view text) : rest_(text) {}
    bool Next(std::string_view& token);
    // What follows the tokens read so far, after the blanks that separate it.
    std::string_view Rest() const;

private:
    std::string_view rest_;
};

}  // namespace vlinux
