// One open handle of a process, as the handle table gives it (on Linux: one open descriptor).
// The process record holds these; the handle table fills them.
#pragma once

#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"

struct TPHandle {
    AnsiString ObjectName;        // the object's name; empty when it has none
    BYTE ObjectType = 0;          // object type number of the handle table
    BYTE HandleFlags = 0;         // handle attribute flags
    DWORD GrantedAccess = 0;      // access mask granted to the handle
    DWORD HandleValue = 0;        // the handle value (a descriptor number on Linux)
    DWORD_PTR ObjectAddress = 0;  // the object reference the name request takes
};
