// Version information of a file: GetFileVersionInfoSizeA, GetFileVersionInfoA and
// VerQueryValueA of Win32.h, over the version block of our own (VersionInfoBlock).
#pragma once

#include "platform/Win32.h"
