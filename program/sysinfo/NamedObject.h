// The base of every named record (processes, modules, drivers, used DLLs) and their one order.
#pragma once

#include "platform/rtl/SysUtils.h"

struct TBaseNamedObject {
    bool HasName = false;  // true once the system gave the names; false for a placeholder
    AnsiString Name;       // short name as the system gives it, or a placeholder
    AnsiString FullName;   // full name exactly as the system reports it, or the same placeholder
};

// By Name without regard to case: the lower-cased names compared as unsigned bytes, a proper
// prefix first.
bool NameLess(const TBaseNamedObject& a, const TBaseNamedObject& b);
