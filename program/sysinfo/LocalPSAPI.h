// The provider for the local machine, over the process-status functions of platform/Win32.h,
// and the three list builders that call its virtual operations.
#pragma once

#include <vector>

#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/PSAPIAbstraction.h"

class TLocalPSAPI : public TPSAPIAbstraction {
public:
    ~TLocalPSAPI() override = default;

    bool EnumProcessIds(DWORD* ids, int capacity, DWORD& count) override;
    bool EnumDriverBases(LPVOID* bases, int capacity, DWORD& count) override;
    bool EnumModules(TProcessObject& process, HMODULE* modules, int capacity,
                     DWORD& count) override;
    bool GetModuleNames(TProcessObject& process, HMODULE module, AnsiString& baseName,
                        AnsiString& fullName) override;
    bool GetDriverNames(DWORD_PTR imageBase, AnsiString& baseName, AnsiString& fullName) override;
    bool GetModuleInfo(TProcessObject& process, HMODULE module, DWORD_PTR& baseAddress,
                       DWORD_PTR& imageSize, DWORD_PTR& entryPoint) override;
    bool KillProcess(DWORD pid, LONGLONG creationTime) override;
    bool GetProcessProperties(TProcessObject& process, TProcessProperties& properties) override;
    bool GetDriverImageSize(DWORD_PTR imageBase, DWORD_PTR& imageSize) override;
    bool GetProcessShownName(TProcessObject& process, AnsiString& baseName,
                             AnsiString& fullName) override;
    TProcessObjectRef OpenProcessObject(DWORD pid) override;
    bool GetProcessImageNames(TProcessObject& process, AnsiString& baseName,
                              AnsiString& fullName) override;

    // Rebuild the list from scratch, in the order the system enumerates (the ensure
    // operations sort afterwards).
    void GetProcessList(std::vector<TProcessInfo>& processes);
    // The modules of the process a record opened; a null process makes the one entry that
    // stands for a process that could not be opened.
    void GetModuleList(std::vector<TModuleInfo>& modules, TProcessObject* process);
    void GetDriverList(std::vector<TDriverInfo>& drivers);
};
