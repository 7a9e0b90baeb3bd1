// Linux process ids go past 65535 (up to 4,194,304): the whole owner field is compared.
#include "program/kernel/HandleTable.h"

bool HandleBelongsTo(const SYSTEM_HANDLE_TABLE_ENTRY_INFO& entry, DWORD pid)
{
    return entry.ProcessId == pid;
}
