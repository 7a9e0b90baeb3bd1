// The records of processes, modules and device drivers. Each querying constructor asks the
// provider for its data and puts a fixed placeholder where the system refuses; none raises.
#pragma once

#include <vector>

#include "platform/Win32.h"
#include "platform/rtl/PackedStrings.h"
#include "program/sysinfo/NamedObject.h"
#include "program/sysinfo/PHandle.h"
#include "program/sysinfo/PSAPIAbstraction.h"

extern const char* const CannotGetProcessImageName;  // "<cannot get process image name>"
extern const char* const CannotOpenProcess;          // "<cannot open process>"
extern const char* const CannotGetModuleName;        // "<cannot get module name>"
extern const char* const CannotGetDeviceDriverName;  // "<cannot get device driver name>"

// The name of the one entry that stands for a module list that could not be made, for the error
// EnumModules gave: CannotOpenProcess, or on Linux, for a process without an address space (a
// kernel thread, a process that has ended), "<no address space: a kernel thread, or a process
// that has ended>". Each OS's form is in linux/ or nt/.
const char* ModuleListPlaceholder(DWORD enumerateError);

struct TModuleInfo : TBaseNamedObject {
    DWORD_PTR BaseAddress = 0;
    DWORD_PTR ImageSize = 0;
    DWORD_PTR EntryPoint = 0;
    AnsiString Description;  // "FileDescription" of the module's file

    TModuleInfo() = default;
    // A null process makes the one entry that stands for a process whose modules could not be
    // enumerated.
    TModuleInfo(TPSAPIAbstraction& provider, TProcessObject* process, HMODULE module);
};

struct TDriverInfo : TBaseNamedObject {
    DWORD_PTR ImageBase = 0;
    // The kernel's own extent of the image where it reports one, else the size of its file
    // (0xFFFFFFFF when the file cannot be opened); lowered by the driver list to the room up to
    // the next image.
    DWORD_PTR ImageSize = 0;
    AnsiString Description;

    TDriverInfo() = default;
    TDriverInfo(TPSAPIAbstraction& provider, DWORD_PTR imageBase);
};

struct TProcessInfo : TBaseNamedObject {
    DWORD Pid = 0;
    DWORD ParentPid = 0;
    std::vector<TModuleInfo> Modules;  // filled on demand; entry 0 is the main executable
    AnsiString Owner;
    LONGLONG CreationTime = 0;  // FILETIME read as one signed 64-bit number
    AnsiString CmdLine;
    bool CmdLineCut = false;            // the command line was longer than CmdLine holds
    AnsiString Description;             // "FileDescription" of the main executable's file
    DWORD HardErrorMode = 0xFFFFFFFF;   // not gathered yet
    AnsiString Environment;             // every string followed by CR LF
    TPackedStrings EnvironmentStrings;  // the same strings, each whole
    bool ParentValid = true;            // set by ComputeParentValid once the whole list exists
    std::vector<TPHandle> Handles;      // filled on demand by the handle table
    // The process the record was read from, opened once by the querying constructor and kept
    // for the module list; null when it could not be opened (or for a record filled by hand).
    TProcessObjectRef Process;
    // Made by the querying constructor: its module list comes from the process it opened or
    // from none, never from a later open of the pid, which may reach a process that has taken
    // the pid since. A record filled by hand is opened when its modules are first asked for.
    bool ReadFromSystem = false;

    // A record with the defaults, for callers that fill it themselves.
    explicit TProcessInfo(DWORD pid = 0) : Pid(pid) {}
    TProcessInfo(TPSAPIAbstraction& provider, DWORD pid);

    // The parent link can be trusted: parent id 0, or a listed process that started before
    // this one (see ParentStartedFirst).
    void ComputeParentValid(const std::vector<TProcessInfo>& processes);
};

// The first record of the list whose Pid is pid, or nullptr.
const TProcessInfo* FindProcess(const std::vector<TProcessInfo>& processes, DWORD pid);

// ComputeParentValid for every record of the list, each parent found through an index by pid
// (the first record of a pid, as FindProcess finds it), so that the cost stays linear.
void ComputeParentsValid(std::vector<TProcessInfo>& processes);

// The per-OS half of the parent rule: whether a process created at parentTime can be the
// parent of one created at childTime.
bool ParentStartedFirst(LONGLONG parentTime, LONGLONG childTime);
