// NT: the driver reads both tables itself; only its error can be told.
#include "program/kernel/KernelTableProblems.h"
#include "program/sysinfo/ThrowLastError.h"

namespace {

AnsiString ReadProblem(const char* table, DWORD error)
{
    if (error == ERROR_INVALID_HANDLE) return "the driver is not loaded";
    return AnsiString("the driver could not read the ") + table + " (" +
           ShortSystemErrorText(error) + ")";
}

}  // namespace

AnsiString InterruptTableProblem(DWORD error)
{
    return ReadProblem("interrupt table", error);
}

AnsiString ServiceTableProblem(DWORD error)
{
    return ReadProblem("service table", error);
}
