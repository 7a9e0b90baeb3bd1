// Small file helpers of the records: image paths, file sizes, version-block texts.
#pragma once

#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"

// The low 32 bits of the file's size, or 0xFFFFFFFF when it cannot be opened.
DWORD GetFileSizeByName(const AnsiString& path);

// The "FileDescription" of the file's version block (first translation only); empty when
// there is none.
AnsiString GetFileDescription(const AnsiString& path);

// The program's own file version; all four 0 when it has none.
void GetOwnFileVersion(int& major, int& minor, int& release, int& build);

// The four numbers as "%d.%d.%d.%d".
AnsiString GetOwnVersionText();
