// Start times on Linux have a resolution of one clock tick (10 ms), so a child can carry the
// same start time as its parent; and the kernel re-parents an orphan instead of leaving a
// stale parent id. A parent that started in the same tick is therefore accepted.
#include "program/sysinfo/InfoRecords.h"

namespace {
// 100 ns units per clock tick; below a tick a Linux creation time holds a serial, not a time.
constexpr LONGLONG kUnitsPerTick = 100000;
}  // namespace

bool ParentStartedFirst(LONGLONG parentTime, LONGLONG childTime)
{
    return parentTime / kUnitsPerTick <= childTime / kUnitsPerTick;
}
