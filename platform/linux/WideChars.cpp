// UTF-16 texts of the system (object names) as the ANSI code page of the Linux flavour: UTF-8.
#include "platform/linux/WideChars.h"

#include <string>

#include "platform/Win32.h"

namespace {

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::string ToUtf8(const WCHAR* text, size_t units) {
    std::string out;
    out.reserve(units);
    for (size_t i = 0; i < units; ++i) {
        const char32_t c = text[i];
        if (IsHighSurrogate(c) && i + 1 < units && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, c);
        }
    }
    return out;
}

}  // namespace

int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* wide, int wideCount, LPSTR multi,
                        int multiBytes, LPCSTR, BOOL*) {
    if ((codePage != CP_ACP && codePage != CP_UTF8) || !wide || wideCount == 0 || wideCount < -1 ||
        multiBytes < 0 || (multiBytes > 0 && !multi)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t units = static_cast<size_t>(wideCount);
    if (wideCount == -1) {
        units = 0;
        while (wide[units] != 0) ++units;
        ++units;  // the terminator is converted too
    }
    const std::string text = ToUtf8(wide, units);
    if (text.size() > static_cast<size_t>(INT32_MAX)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(text.size());
    if (multiBytes == 0) return needed;
    if (needed > multiBytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(multi, text.size());
    return needed;
}
