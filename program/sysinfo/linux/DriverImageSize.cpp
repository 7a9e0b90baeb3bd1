// The kernel reports the extent of every loaded image (the size column of /proc/modules, the
// kernel's own text to end); a compressed module's file size is not that extent.
#include "program/sysinfo/LocalPSAPI.h"

bool TLocalPSAPI::GetDriverImageSize(DWORD_PTR imageBase, DWORD_PTR& imageSize)
{
    DWORD_PTR size = 0;
    if (!GetDeviceDriverImageSize(reinterpret_cast<LPVOID>(imageBase), &size)) return false;
    imageSize = size;
    return true;
}
