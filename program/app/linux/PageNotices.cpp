// Linux: an ordinary user reads the images of its own processes only.
#include "platform/ProcessHelpers.h"
#include "program/app/PageNotices.h"

AnsiString UsedDLLsNotice()
{
    if (EnableDebugPrivilege()) return AnsiString();
    return "<only your own processes are counted: other users' libraries need root (start "
           "Vantorel with sudo)>";
}
