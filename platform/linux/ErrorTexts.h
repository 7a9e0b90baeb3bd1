// Texts of the last-error codes that have no errno counterpart (they sit above the errno
// range). Files that add such codes add their texts to the table in ErrorTexts.cpp.
#pragma once

#include "platform/Win32.h"

namespace vlinux {

// The text of one of our own codes, without its line break; null when it has none.
const char* OwnErrorText(DWORD code);

}  // namespace vlinux
