// The driver's guard over the stand-in kernel on Linux: the stand-in's own guarded call.
#include "driver/KvoKernel.h"

BOOLEAN KvoCallGuarded(KVO_GUARDED_ROUTINE Routine, PVOID Context)
{
    return NtkCallGuarded(Routine, Context);
}
