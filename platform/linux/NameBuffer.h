// Copies a name into a caller's buffer as the Win32 name functions do.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/Win32.h"

namespace vlinux {

// Cut to size - 1 characters, always NUL-terminated; the count copied (0 and
// ERROR_INSUFFICIENT_BUFFER when there is no room at all).
inline DWORD CopyToNameBuffer(const std::string& text, LPSTR buffer, DWORD size) {
    if (!buffer || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const DWORD length = static_cast<DWORD>(std::min<size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return length;
}

}  // namespace vlinux
