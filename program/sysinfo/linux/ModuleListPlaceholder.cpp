// Linux: kernel threads and processes that have ended (zombies) have no address space, so no
// images; that is not a refusal and is said apart from one.
#include "program/sysinfo/InfoRecords.h"

const char* ModuleListPlaceholder(DWORD enumerateError)
{
    if (enumerateError == ERROR_PARTIAL_COPY)
        return "<no address space: a kernel thread, or a process that has ended>";
    return CannotOpenProcess;
}
