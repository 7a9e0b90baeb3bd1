#include "platform/linux/ErrorTexts.h"

namespace vlinux {

namespace {
struct OwnText {
    DWORD Code;
    const char* Text;
};

// Add a row per code defined above the errno range in platform/Win32.h.
const OwnText kOwnTexts[] = {
    {0, nullptr},
};
}  // namespace

const char* OwnErrorText(DWORD code) {
    for (const OwnText& row : kOwnTexts) {
        if (row.Text && row.Code == code) return row.Text;
    }
    return nullptr;
}

}  // namespace vlinux
