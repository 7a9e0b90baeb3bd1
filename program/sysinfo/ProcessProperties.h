// The extended properties of one process (owner, parent, creation time, command line, hard
// error mode, environment), gathered through one open process handle.
#pragma once

#include <vector>

#include "platform/Win32.h"
#include "platform/rtl/PackedStrings.h"
#include "platform/rtl/SysUtils.h"

struct TProcessProperties {
    AnsiString Owner;           // "domain\user", or "<cannot get process owner>"
    DWORD ParentPid = 0;        // as the system recorded it at creation
    LONGLONG CreationTime = 0;  // FILETIME: 100 ns units since 1601-01-01, UTC
    AnsiString CmdLine;         // at most 399 characters, or "<cannot get process command line>"
    bool CmdLineCut = false;    // the command line is longer than CmdLine holds
    DWORD HardErrorMode = 0;    // a set of SEM_ flags
    DWORD_PTR PebAddress = 0;   // where the environment is found; not kept by the process record
    AnsiString Environment;     // every environment string followed by CR LF, in block order
    TPackedStrings EnvironmentStrings;  // the same strings, each whole
};

extern const char* const CannotGetProcessOwner;        // "<cannot get process owner>"
extern const char* const CannotGetProcessCommandLine;  // "<cannot get process command line>"

// The readers the gathering uses; the system's are the six helpers of ProcessHelpers.h. Tests
// hand in their own to see each step fail on its own.
struct TProcessPropertyReaders {
    bool (*Owner)(HANDLE, char*, DWORD);
    bool (*BasicInfo)(HANDLE, DWORD&, DWORD_PTR&);
    bool (*Environment)(HANDLE, DWORD_PTR, DWORD, std::vector<AnsiString>&);
    bool (*HardErrorMode)(HANDLE, DWORD&);
    bool (*CreationTime)(HANDLE, LONGLONG&);
    bool (*CommandLine)(HANDLE, char*, DWORD);
};
const TProcessPropertyReaders& SystemPropertyReaders();

// Fills the record from the open process handle. Every step fails on its own without stopping
// the others: owner and command line get their placeholders, parent and environment address
// become 0, the environment stays empty, hard error mode and creation time keep their values.
void GatherProcessProperties(HANDLE process, TProcessProperties& properties,
                             const TProcessPropertyReaders& readers = SystemPropertyReaders());

// "0x%04x", then for a non-zero mode the names of its SEM_ bits in parentheses.
AnsiString FormatHardErrorMode(DWORD mode);
