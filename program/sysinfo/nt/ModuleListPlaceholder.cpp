// NT: every module list that cannot be made stands as the process that cannot be opened.
#include "program/sysinfo/InfoRecords.h"

const char* ModuleListPlaceholder(DWORD enumerateError)
{
    return CannotOpenProcess;
}
