// NT has no call that reports a loaded driver's extent; the driver record measures its file.
#include "program/sysinfo/LocalPSAPI.h"

bool TLocalPSAPI::GetDriverImageSize(DWORD_PTR, DWORD_PTR&)
{
    return false;
}
