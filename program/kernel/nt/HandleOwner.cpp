// NT process ids fit in 16 bits, and the handle table's owner field is read as such: only its
// low 16 bits are compared with the process's id.
#include "program/kernel/HandleTable.h"

bool HandleBelongsTo(const SYSTEM_HANDLE_TABLE_ENTRY_INFO& entry, DWORD pid)
{
    return static_cast<WORD>(entry.ProcessId) == pid;
}
