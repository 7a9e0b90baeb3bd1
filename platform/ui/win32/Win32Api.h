// The system's window-manager and common-control headers, for this backend's files only (they
// come first in each of them, before any header of the window classes, and are included as
// the window classes' own header includes them, so that every file sees the same names).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
