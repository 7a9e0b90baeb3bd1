// NT keeps a stale parent id when the parent exits and reuses ids, and its creation times have
// 100 ns resolution: only a process created strictly earlier is taken as the parent.
#include "program/sysinfo/InfoRecords.h"

bool ParentStartedFirst(LONGLONG parentTime, LONGLONG childTime)
{
    return parentTime < childTime;
}
