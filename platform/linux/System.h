// Waiting and the version of the system: Sleep, GetVersion and GetVersionExA of Win32.h.
#pragma once

#include "platform/Win32.h"
