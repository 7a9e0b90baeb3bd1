// The modules of a process, from the images its maps show: EnumProcessModules,
// GetModuleBaseNameA, GetModuleFileNameExA and GetModuleInformation of Win32.h.
#pragma once

#include "platform/Win32.h"
