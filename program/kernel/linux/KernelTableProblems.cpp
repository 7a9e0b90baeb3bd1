// Linux: the helper reads the interrupt table from /proc/kcore at the kernel's idt_table symbol,
// and answers "not supported" when it has either missing.
#include "platform/linux/Capabilities.h"
#include "platform/linux/ProcRoot.h"
#include "program/kernel/KernelTableProblems.h"
#include "program/sysinfo/ThrowLastError.h"

namespace {

AnsiString ReadProblem(const char* table, DWORD error)
{
    if (error == ERROR_INVALID_HANDLE) return "the helper does not run";
    if (error == ERROR_ACCESS_DENIED)
        return AnsiString("the kernel did not let the helper read the ") + table;
    return AnsiString("the helper could not read the ") + table + " (" +
           ShortSystemErrorText(error) + ")";
}

}  // namespace

AnsiString InterruptTableProblem(DWORD error)
{
    if (error == ERROR_NOT_SUPPORTED) {
        if (!vlinux::PathExists(vlinux::ProcRoot() + "/kcore"))
            return "the kernel offers no /proc/kcore to read the interrupt table from";
        return "the kernel does not say where its interrupt table is (no idt_table in "
               "/proc/kallsyms)";
    }
    return ReadProblem("interrupt table", error);
}

AnsiString ServiceTableProblem(DWORD error)
{
    if (error == ERROR_NOT_SUPPORTED)
        return "the kernel does not say where its system calls are (no symbols in /proc/kallsyms)";
    return ReadProblem("service table", error);
}
