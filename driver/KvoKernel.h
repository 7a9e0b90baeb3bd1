// The kernel the driver is built against. Its build puts one of two folders on the include path:
// nt/ (the NT kernel's own headers, for Kvo.sys) or standin/ (the user-space stand-in of
// platform/ntkernel, for the tests). Each gives KvoKernelPort.h: the kernel's types and routines,
// and what no kernel header declares: the service descriptor table, the IDT register (SIDT) and
// KVO_WIDE_, a UTF-16 literal of the kernel's own character type.
#pragma once

#include "KvoKernelPort.h"

// KVO_WIDE(KVO_DEVICE_NAME) makes the protocol's names into the kernel's UTF-16 literals.
#define KVO_WIDE(s) KVO_WIDE_(s)

// Calls Routine(Context) under a structured-exception guard that accepts every exception.
// Returns TRUE when the routine returned, FALSE when an exception ended it: the frames it had
// entered are unwound and the guard is left. The routine runs as a call of its own, so that no
// optimisation moves a faulting access out of the guarded part.
typedef VOID(NTAPI* KVO_GUARDED_ROUTINE)(PVOID Context);
BOOLEAN KvoCallGuarded(KVO_GUARDED_ROUTINE Routine, PVOID Context);
