#include <cstdio>

#include "program/sysinfo/ProcessProperties.h"

AnsiString FormatHardErrorMode(DWORD mode)
{
    char number[16];
    std::snprintf(number, sizeof number, "0x%04x", static_cast<unsigned>(mode));
    AnsiString text = number;
    if (mode == 0) return text;

    static const struct {
        DWORD Bit;
        const char* Name;
    } Names[] = {
        {0x0001, "SEM_FAILCRITICALERROR"},
        {0x0002, "SEM_NOGPFAULTERRORBOX"},
        {0x8000, "SEM_NOOPENFILEERRORBOX"},
    };
    text += " (";
    bool first = true;
    for (const auto& name : Names) {
        if ((mode & name.Bit) == 0) continue;
        if (!first) text += " | ";
        text += name.Name;
        first = false;
    }
    return text + ")";
}
