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
    bool EnumModules(DWORD pid, HMODULE* modules, int capacity, DWORD& count) override;
    bool GetModuleNames(DWORD pid, HMODULE module, AnsiString& baseName,
                        AnsiString& fullName) override;
    bool GetDriverNames(DWORD_PTR imageBase, AnsiString& baseName, AnsiString& fullName) override;
    bool GetModuleInfo(DWORD pid, HMODULE module, DWORD_PTR& baseAddress, DWORD_PTR& imageSize,
                       DWORD_PTR& entryPoint) override;
    bool KillProcess(DWORD pid, LONGLONG creationTime) override;
    bool GetProcessProperties(DWORD pid, TProcessProperties& properties) override;
    bool GetDriverImageSize(DWORD_PTR imageBase, DWORD_PTR& imageSize) override;
    bool GetProcessShownName(DWORD pid, AnsiString& baseName, AnsiString& fullName) override;

    // Rebuild the list from scratch, in the order the system enumerates (the ensure
    // operations sort afterwards).
    void GetProcessList(std::vector<TProcessInfo>& processes);
    void GetModuleList(std::vector<TModuleInfo>& modules, DWORD pid);
    void GetDriverList(std::vector<TDriverInfo>& drivers);
};
