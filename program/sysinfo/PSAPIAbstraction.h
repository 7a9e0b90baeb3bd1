// The one seam between the system-information layer and the system's process-status
// functions. Addresses and sizes are pointer-wide; capacities count entries, not bytes.
#pragma once

#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"
#include "program/sysinfo/ProcessObject.h"

struct TProcessProperties;

class TPSAPIAbstraction {
public:
    virtual ~TPSAPIAbstraction() = default;

    // 1. The ids of the running processes (id 0, the idle process, among them).
    virtual bool EnumProcessIds(DWORD* ids, int capacity, DWORD& count) = 0;
    // 2. The load addresses of the kernel images, in the order the system reports them.
    virtual bool EnumDriverBases(LPVOID* bases, int capacity, DWORD& count) = 0;
    // 3. The module handles of a process, its main executable first; count is the number the
    //    system has, which may exceed the capacity. On failure the last error says why:
    //    ERROR_PARTIAL_COPY where the process has no address space (Linux).
    virtual bool EnumModules(TProcessObject& process, HMODULE* modules, int capacity,
                             DWORD& count) = 0;
    // 4. Base name and full name of a module; outputs untouched when it fails.
    virtual bool GetModuleNames(TProcessObject& process, HMODULE module, AnsiString& baseName,
                                AnsiString& fullName) = 0;
    // 5. Base name and full name of a kernel image.
    virtual bool GetDriverNames(DWORD_PTR imageBase, AnsiString& baseName,
                                AnsiString& fullName) = 0;
    // 6. Base address, image size and entry point of a module; outputs untouched on failure.
    virtual bool GetModuleInfo(TProcessObject& process, HMODULE module, DWORD_PTR& baseAddress,
                               DWORD_PTR& imageSize, DWORD_PTR& entryPoint) = 0;
    // 7. Terminates the process the snapshot saw: the pid and its creation time, so that a pid
    //    that now names another process is refused. Raises Exception on failure.
    virtual bool KillProcess(DWORD pid, LONGLONG creationTime) = 0;
    // 8. The extended properties; false when the process gives none of them.
    virtual bool GetProcessProperties(TProcessObject& process, TProcessProperties& properties) = 0;
    // 9. The extent of a loaded kernel image as the kernel reports it, where it does.
    virtual bool GetDriverImageSize(DWORD_PTR imageBase, DWORD_PTR& imageSize) = 0;
    // 10. The name the system shows every user for a process whose image cannot be read (a
    //     kernel thread, another user's process); false where it shows none.
    virtual bool GetProcessShownName(TProcessObject& process, AnsiString& baseName,
                                     AnsiString& fullName) = 0;
    // 11. Opens a process for the reads of its record, once: with the rights to query it and
    //     read its memory where it grants them, else to query it alone. Null when it cannot be
    //     opened at all (it has gone, or refuses even that).
    virtual TProcessObjectRef OpenProcessObject(DWORD pid) = 0;
    // 12. Base name and full name of the process's main image (its first module), without
    //     reading the whole module list where the system can tell it on its own.
    virtual bool GetProcessImageNames(TProcessObject& process, AnsiString& baseName,
                                      AnsiString& fullName) = 0;
};
