// The objects behind the HANDLE values of the Linux flavour. Each open object (process, file,
// and whatever other files of the layer add: the device, service handles) derives from
// HandleObject; CloseHandle destroys it. Only registered objects are handles, so a stale or
// garbage handle is refused with ERROR_INVALID_HANDLE instead of being followed.
#pragma once

#include <memory>

#include "platform/Win32.h"

namespace vlinux {

class HandleObject {
public:
    virtual ~HandleObject() = default;
};

// Takes ownership; the result is the handle the caller gets.
HANDLE RegisterHandle(std::unique_ptr<HandleObject> object);

// The live object behind a handle; null when the handle names none.
HandleObject* LookupHandle(HANDLE handle);

template <class T>
T* HandleAs(HANDLE handle) {
    return dynamic_cast<T*>(LookupHandle(handle));
}

// Destroys the object; false when the handle names none.
bool ReleaseHandle(HANDLE handle);

// GetCurrentProcess's pseudo-handle (never registered, closing it does nothing).
inline HANDLE CurrentProcessPseudoHandle() { return reinterpret_cast<HANDLE>(intptr_t(-1)); }

}  // namespace vlinux
