#include "platform/linux/TextScan.h"

namespace vlinux {

bool ParseDecimal(std::string_view s, uint64_t& value) {
    if (s.empty()) return false;
    uint64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, so v never wraps: 18446744073709551615 is accepted and
        // 18446744073709551616 is refused.
        if (v > (UINT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    value = v;
    return true;
}

bool ParseHex(std::string_view s, uint64_t& value) {
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.remove_prefix(2);
    if (s.empty() || s.size() > 16) return false;
    uint64_t v = 0;
    for (char c : s) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        v = (v << 4) | static_cast<uint64_t>(digit);
    }
    value = v;
    return true;
}

// "a\n\nb\n" gives "a", an empty line and "b": the final '\n' does not start another line.
bool LineScanner::Next(std::string_view& line) {
    if (rest_.empty()) return false;
    const size_t end = rest_.find('\n');
    if (end == std::string_view::npos) {
        line = rest_;
        rest_ = {};
    } else {
        line = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
    }
    return true;
}

bool TokenScanner::Next(std::string_view& token) {
    size_t start = 0;
    while (start < rest_.size() && (IsBlank(rest_[start]) || rest_[start] == '\n')) ++start;
    if (start == rest_.size()) {
        rest_ = {};
        return false;
    }
    size_t end = start;
    while (end < rest_.size() && !IsBlank(rest_[end]) && rest_[end] != '\n') ++end;
    token = rest_.substr(start, end - start);
    rest_.remove_prefix(end);
    return true;
}

// Stops at a '\n', unlike Next, which skips newlines as well.
std::string_view TokenScanner::Rest() const {
    size_t start = 0;
    while (start < rest_.size() && IsBlank(rest_[start])) ++start;
    return rest_.substr(start);
}

}  // namespace vlinux
