// What the program entry does before the application starts: the debug privilege, or the
// question whether to go on without it.
#pragma once

#include "platform/ProcessHelpers.h"

// True when the program may start: the privilege is there, or the user chose to go on.
bool ConfirmStartup();
