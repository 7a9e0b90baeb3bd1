// What the program entry does once its backend is installed: the start-up check (NT: the debug
// privilege, or the question whether to go on without it), the application object and the main
// window.
#pragma once

#include "platform/ProcessHelpers.h"

class TCustomForm;

// True when the program may start. NT: the debug privilege is there, or the user chose to go on
// without it. Linux asks nothing (each flavour's form is in linux/ or nt/).
bool ConfirmStartup();

// Runs the program on the installed backend until its main window closes; afterMainWindow,
// when given, is called once the main window exists. Always returns the exit code 0.
int RunProgram(void (*afterMainWindow)(TCustomForm* mainWindow) = nullptr);
