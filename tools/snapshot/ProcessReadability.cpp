#include "tools/snapshot/ProcessReadability.h"

const char* const ProcessRefusal = "cannot open process";

bool CanReadProcessDetails(DWORD pid)
{
    const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (process == nullptr) return false;
    CloseHandle(process);
    return true;
}
