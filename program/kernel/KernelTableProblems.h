// Why a kernel table could not be read, in a few words for the user: the IDT page and the
// snapshot command show it where the table would be. Each OS's form is in linux/ or nt/.
#pragma once

#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"

// For the error that ReadIDT returned (not ERROR_SUCCESS).
AnsiString InterruptTableProblem(DWORD error);
// For the error that ReadServiceTable returned (not ERROR_SUCCESS).
AnsiString ServiceTableProblem(DWORD error);
