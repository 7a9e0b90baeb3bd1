// A provider that answers every operation from tables instead of the live system, counts the
// calls, and can make a process vanish between two calls. It derives from TLocalPSAPI so that
// the list builders (GetProcessList, GetModuleList, GetDriverList) run over it unchanged.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "program/sysinfo/LocalPSAPI.h"
#include "program/sysinfo/ProcessProperties.h"

struct TRecordedModule {
    HMODULE Handle = nullptr;
    bool NamesReadable = true;
    AnsiString BaseName;
    AnsiString FullName;
    bool InfoReadable = true;
    DWORD_PTR BaseAddress = 0;
    DWORD_PTR ImageSize = 0;
    DWORD_PTR EntryPoint = 0;
};

struct TRecordedProcess {
    bool Gone = false;        // it cannot be opened, and every read fails as for an ended process
    bool FullAccess = true;   // its image and modules can be read
    bool QueryAccess = true;  // its properties can be read
    bool Terminable = true;   // KillProcess can terminate it
    std::vector<TRecordedModule> Modules;  // main executable first
    TProcessProperties Properties;
    // The name the system shows every user when the image cannot be read, if it shows one.
    bool HasShownName = false;
    AnsiString ShownName;
    AnsiString ShownFullName;
};

struct TRecordedDriver {
    DWORD_PTR Base = 0;
    bool NamesReadable = true;
    AnsiString BaseName;
    AnsiString FullName;
    bool KernelSizeKnown = false;  // GetDriverImageSize answers with KernelSize
    DWORD_PTR KernelSize = 0;
};

class TRecordedPSAPI : public TLocalPSAPI {
public:
    // What EnumProcessIds reports, in this order (put 0 in it to see it skipped).
    std::vector<DWORD> ProcessIds;
    bool EnumProcessesSucceeds = true;
    std::map<DWORD, TRecordedProcess> Processes;
    std::vector<TRecordedDriver> Drivers;
    bool EnumDriversSucceeds = true;

    // The pids KillProcess terminated, in order, and how often it paused after one.
    std::vector<DWORD> Terminated;
    int Pauses = 0;

    // Appends pid to ProcessIds with a main executable at imagePath (base name = the part
    // after the last '/'); its module handle and base address are moduleBase.
    TRecordedProcess& AddProcess(DWORD pid, const AnsiString& imagePath, DWORD_PTR moduleBase);
    // Appends a module to the process pid (which AddProcess made).
    TRecordedModule& AddModule(DWORD pid, const AnsiString& path, DWORD_PTR base,
                               DWORD_PTR size = 0x1000);
    TRecordedDriver& AddDriver(DWORD_PTR base, const AnsiString& name, const AnsiString& path);

    // After the process pid has been named by this many more calls, it is gone.
    void VanishAfter(DWORD pid, int calls);

    // How often an operation was called ("EnumProcessIds", "EnumModules", ...).
    int Calls(const std::string& operation) const;

    bool EnumProcessIds(DWORD* ids, int capacity, DWORD& count) override;
    bool EnumDriverBases(LPVOID* bases, int capacity, DWORD& count) override;
    bool EnumModules(TProcessObject& process, HMODULE* modules, int capacity,
                     DWORD& count) override;
    bool GetModuleNames(TProcessObject& process, HMODULE module, AnsiString& baseName,
                        AnsiString& fullName) override;
    bool GetDriverNames(DWORD_PTR imageBase, AnsiString& baseName, AnsiString& fullName) override;
    bool GetModuleInfo(TProcessObject& process, HMODULE module, DWORD_PTR& baseAddress,
                       DWORD_PTR& imageSize, DWORD_PTR& entryPoint) override;
    // Refuses like the real one: "Cannot open process, pid=..." for a gone, unknown or reused
    // pid (a creation time other than the recorded one), "Cannot terminate process" when the
    // process is not terminable; both through ThrowLastError.
    bool KillProcess(DWORD pid, LONGLONG creationTime) override;
    bool GetProcessProperties(TProcessObject& process, TProcessProperties& properties) override;
    bool GetDriverImageSize(DWORD_PTR imageBase, DWORD_PTR& imageSize) override;
    bool GetProcessShownName(TProcessObject& process, AnsiString& baseName,
                             AnsiString& fullName) override;
    // A process object for every pid that is there and not gone (its reads go by the pid),
    // with the rights to read it where FullAccess says so.
    TProcessObjectRef OpenProcessObject(DWORD pid) override;
    // The main executable's names: the first module's, where those can be read.
    bool GetProcessImageNames(TProcessObject& process, AnsiString& baseName,
                              AnsiString& fullName) override;

private:
    // Counts the call; then the process if it is there and not gone, else nullptr.
    TRecordedProcess* Named(const char* operation, DWORD pid);
    const TRecordedModule* FindModule(const TRecordedProcess& process, HMODULE module) const;
    const TRecordedDriver* FindDriver(DWORD_PTR base) const;
    void Count(const char* operation) { ++FCalls[operation]; }

    std::map<std::string, int> FCalls;
    std::map<DWORD, int> FVanishCountdown;
};
