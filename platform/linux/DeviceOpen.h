// The seam between CreateFileA and the helper's device. CreateFileA hands every name of the
// form "\\.\NAME" (such as "\\.\Global\Kvo") to OpenDevice, which the device layer defines;
// its handle object derives from HandleObject (Handles.h), so that CloseHandle closes it.
#pragma once

#include "platform/Win32.h"

namespace vlinux {

// INVALID_HANDLE_VALUE with the last error set when the device cannot be opened.
HANDLE OpenDevice(const char* path, DWORD desiredAccess);

// Whether CreateFileA treats a name as a device path.
inline bool IsDevicePath(const char* name) {
    return name[0] == '\\' && name[1] == '\\' && name[2] == '.' && name[3] == '\\';
}

}  // namespace vlinux
