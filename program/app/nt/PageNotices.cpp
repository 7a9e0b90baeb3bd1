// NT: a user who went on without the debug privilege was told at start-up what it misses.
#include "program/app/PageNotices.h"

AnsiString UsedDLLsNotice()
{
    return AnsiString();
}
