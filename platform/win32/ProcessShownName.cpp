// NT shows no name for a process whose image cannot be read: it keeps the placeholder.
#include "platform/ProcessHelpers.h"

bool GetProcessShownName(HANDLE process, AnsiString& name, AnsiString& fullName)
{
    (void)process;
    (void)name;
    (void)fullName;
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}
