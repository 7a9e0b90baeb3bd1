// Whether the calling user may read a process's details (its images, environment and open
// handles), which need the right to read its memory: the same right the records ask for.
#pragma once

#include "platform/Win32.h"

// The refusal as the commands report it.
extern const char* const ProcessRefusal;  // "cannot open process"

bool CanReadProcessDetails(DWORD pid);
