// The system's window-manager and common-control headers, for this backend's files only: they
// come first in each of them, before any header of the window classes (whose declarations of
// the same types then agree with the system's). The window classes have members named
// MessageBox, PostMessage and AddForm: the system's macros of those names are dropped so that
// these files see the members as every other file does; this backend calls the functions by
// their ANSI names.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>

#undef MessageBox
#undef PostMessage
#undef AddForm
