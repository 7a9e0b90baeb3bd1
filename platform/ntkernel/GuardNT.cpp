// The stand-in kernel's faults on NT: the system's own structured exceptions carry them, and the
// driver's guard frames catch them as they would in the kernel.
#include <windows.h>

[[noreturn]] void ExRaiseAccessViolation();

void ExRaiseAccessViolation()
{
    RaiseException(EXCEPTION_ACCESS_VIOLATION, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    for (;;) {
    }
}
