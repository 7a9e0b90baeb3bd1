// The calling thread's last error and the system's texts for error codes.
#include "platform/linux/Errors.h"

#include <cstring>
#include <string>

#include "platform/Win32.h"
#include "platform/linux/ErrorTexts.h"

namespace {
thread_local DWORD lastError = 0;

// Codes up to this one are errno values; strerror knows them all on this system.
constexpr DWORD kErrnoLimit = 4096;

bool SystemText(DWORD code, std::string& text) {
    if (const char* own = vlinux::OwnErrorText(code)) {
        text = own;
        return true;
    }
    if (code >= kErrnoLimit) return false;
    char buffer[256];
    // The GNU strerror_r: returns the text, in buffer or static storage.
    const char* message = strerror_r(static_cast<int>(code), buffer, sizeof buffer);
    if (!message || std::strncmp(message, "Unknown error", 13) == 0) return false;
    text = message;
    return true;
}
}  // namespace

DWORD GetLastError() { return lastError; }

void SetLastError(DWORD code) { lastError = code; }

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, va_list* arguments) {
    (void)source;
    (void)languageId;  // one language: the system's
    (void)arguments;   // our texts have no inserts
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string text;
    if (!SystemText(messageId, text)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return 0;
    }
    // The system's texts end with a line break.
    text += "\r\n";
    if (text.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<DWORD>(text.size());
}
