// The helpers whose NT forms read NT memory layouts: the ones that read a process's
// extended properties through an open process handle, the image-path normalisation and the debug
// privilege. Each OS folder (platform/linux/, platform/win32/) has its own implementation, and
// the contracts below hold for both.
#pragma once

#include <vector>

#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"

// Owner as "domain\user" (Linux: host name, a backslash, the effective user's name, or its
// number when it has none) into a caller's buffer of at least 256 bytes.
bool GetProcessOwner(HANDLE process, char* buffer, DWORD size);

// Parent id and the address of the environment block (the PEB on NT; on Linux a non-zero token
// that ReadProcessEnvironment accepts). Both outputs are 0 on failure.
bool GetProcessBasicInfo(HANDLE process, DWORD& parentPid, DWORD_PTR& environmentAddress);

// The environment strings that begin within the first maxBytes bytes of the block, in block
// order. A string cut by that limit (or by the end of the readable memory) is kept as the last
// string, with what was read of it.
bool ReadProcessEnvironment(HANDLE process, DWORD_PTR environmentAddress, DWORD maxBytes,
                            std::vector<AnsiString>& strings);

// The environment as lines of "name=value", one per variable, from the strings in block order.
// On Linux each string is one line, whole: a value may hold a line break, which is part of it
// (splitting there would let a process show a variable it does not have, or hide one it has).
// The NT form splits the strings' text at line breaks (CR, LF or CR LF).
std::vector<AnsiString> EnvironmentLines(const std::vector<AnsiString>& strings);

// The key by which a variable's name is matched to others of the same environment: on Linux
// the name itself, since names that differ by case are other variables ("ld_preload" is not
// "LD_PRELOAD"); on NT the name without regard to case, as the system finds its variables.
AnsiString EnvironmentNameKey(const AnsiString& name);

// The default hard error mode (Linux has none: the helper fails).
bool GetProcessHardErrorMode(HANDLE process, DWORD& mode);

// The creation time as a FILETIME read as one signed 64-bit number.
bool GetProcessCreationTime(HANDLE process, LONGLONG& creationTime);

// The command line (arguments joined by blanks on Linux) into buffer; at most size - 1 bytes
// are read and buffer[size - 1] is always set to 0.
bool GetProcessCommandLine(HANDLE process, char* buffer, DWORD size);

// The name the system shows every user for a process whose image cannot be read (Linux: as ps
// names it, "[kworker/0:1]" for a kernel thread). The NT flavour has none: false, and the
// process keeps the placeholder name.
bool GetProcessShownName(HANDLE process, AnsiString& name, AnsiString& fullName);

// The short and full name of the process's main image, through a handle with the rights to
// query it and read its memory (Linux: the file its exe link names, as its maps name it, so
// the maps are not read; NT: its first module). False with the last error when it has none
// (a kernel thread, a zombie) or it cannot be read.
bool GetProcessImageName(HANDLE process, AnsiString& name, AnsiString& fullName);

// The handle table's entries of one process, in the system's table shape
// (SYSTEM_HANDLE_INFORMATION): on Linux that process's open descriptors alone, with their number,
// type and reference (flags and access 0: the tab shows neither); on NT the whole
// machine's table (NT 4.0 has no call for one process's), from which the caller keeps the
// entries whose ProcessId is the process's. A buffer too small for the table gives
// STATUS_INFO_LENGTH_MISMATCH with the size needed in returnLength: grow it and ask again.
NTSTATUS QueryProcessHandles(DWORD pid, void* buffer, ULONG length, ULONG* returnLength);

// The path under which an image's file can be opened. Linux paths are already complete and
// come back unchanged; the NT form turns kernel and native path forms into Win32 paths.
AnsiString NormalizeImagePath(const AnsiString& path);

// True when the privilege that opens every process is enabled (on Linux: the process can read
// every other process, as root or with CAP_SYS_PTRACE).
bool EnableDebugPrivilege();
