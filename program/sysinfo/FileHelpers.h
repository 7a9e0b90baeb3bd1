// Small file helpers of the records: image paths, file sizes, version-block texts.
#pragma once

#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"

// The low 32 bits of the file's size, or 0xFFFFFFFF when it cannot be opened.
DWORD GetFileSizeByName(const AnsiString& path);

// The "FileDescription" of the file's version block (first translation only); empty when
// there is none.
AnsiString GetFileDescription(const AnsiString& path);

// While a scope lives, GetFileDescription describes each path once: a build that names the
// same files for many processes and modules (every process maps the C library) asks the
// system once per file. Scopes nest; when the outermost ends what it learnt is forgotten, so
// the next build sees a file that has changed since.
class TDescriptionScope {
public:
    TDescriptionScope();
    ~TDescriptionScope();
    TDescriptionScope(const TDescriptionScope&) = delete;
    TDescriptionScope& operator=(const TDescriptionScope&) = delete;
};

// The program's own file version; all four 0 when it has none.
void GetOwnFileVersion(int& major, int& minor, int& release, int& build);

// The four numbers as "%d.%d.%d.%d".
AnsiString GetOwnVersionText();
