// UTF-16 texts of the system as the Linux flavour's ANSI code page, UTF-8:
// WideCharToMultiByte of Win32.h.
#pragma once

#include "platform/Win32.h"
