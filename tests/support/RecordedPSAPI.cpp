/*
 * Serves the provider's operations from the tables ProcessIds, Processes and Drivers, which a test
 * fills through the Add methods or directly. Operations on one process first go through Named,
 * which counts the call, refuses a missing or gone process and runs down its vanish countdown; the
 * enumerations of processes and drivers and the other driver operations only count. The record's
 * flags then decide whether the operation answers, and outputs are written only on success. Since
 * opened objects are looked up again by pid on each call, a process can disappear between opening
 * and reading it.
 */
#include "tests/support/RecordedPSAPI.h"

#include <algorithm>

#include "program/sysinfo/ThrowLastError.h"

namespace {

// The handle is the base address as a number, so modules of one process need distinct bases:
// FindModule returns the first match.
HMODULE AsModule(DWORD_PTR base)
{
    return reinterpret_cast<HMODULE>(base);
}

AnsiString BaseNameOf(const AnsiString& path)
{
    const size_t slash = path.rfind('/');
    // For "/usr/bin/bash" the last slash is at 8, so the name is what starts at 9, "bash". A path
    // ending in a slash gives an empty name.
    return slash == AnsiString::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The returned reference stays good while other processes are added, because map insertions do not
// move records. Adding the same pid twice lists it twice but keeps one record, which then has two
// modules.
TRecordedProcess& TRecordedPSAPI::AddProcess(DWORD pid, const AnsiString& imagePath,
                                             DWORD_PTR moduleBase)
{
    ProcessIds.push_back(pid);
    TRecordedProcess& process = Processes[pid];
    process.Properties.Owner = "host\\user";
    AddModule(pid, imagePath, moduleBase);
    return process;
}

// The reference points into the process's module vector, so the next AddModule for that pid may
// invalidate it: adjust the module before adding another. An unknown pid gets a record here but no
// entry in ProcessIds, so it can be opened yet is not enumerated.
TRecordedModule& TRecordedPSAPI::AddModule(DWORD pid, const AnsiString& path, DWORD_PTR base,
                                           DWORD_PTR size)
{
    TRecordedModule module;
    module.Handle = AsModule(base);
    module.BaseName = BaseNameOf(path);
    module.FullName = path;
    module.BaseAddress = base;
    module.ImageSize = size;
    module.EntryPoint = base + 0x100;
    std::vector<TRecordedModule>& modules = Processes[pid].Modules;
    modules.push_back(module);
    return modules.back();
}

// As with modules, a later AddDriver may move the vector's elements and invalidate this reference.
TRecordedDriver& TRecordedPSAPI::AddDriver(DWORD_PTR base, const AnsiString& name,
                                           const AnsiString& path)
{
    TRecordedDriver driver;
    driver.Base = base;
    driver.BaseName = name;
    driver.FullName = path;
    Drivers.push_back(driver);
    return Drivers.back();
}

void TRecordedPSAPI::VanishAfter(DWORD pid, int calls)
{
    FVanishCountdown[pid] = calls;
    // With zero or less there is no call left to run the countdown, so the process is marked gone
    // at once.
    if (calls <= 0) Processes[pid].Gone = true;
}

// Looks up with find, so asking about an operation that was not called gives 0 and adds no entry.
int TRecordedPSAPI::Calls(const std::string& operation) const
{
    const auto found = FCalls.find(operation);
    return found == FCalls.end() ? 0 : found->second;
}

TRecordedProcess* TRecordedPSAPI::Named(const char* operation, DWORD pid)
{
    // Counted before the lookup, so calls that fail for a missing process show up in Calls too.
    Count(operation);
    const auto found = Processes.find(pid);
    if (found == Processes.end() || found->second.Gone) {
        SetLastError(ERROR_NO_SUCH_PROCESS);
        return nullptr;
    }
    TRecordedProcess* process = &found->second;
    const auto countdown = FVanishCountdown.find(pid);
    // The call that uses up the countdown still succeeds. After VanishAfter(pid, 2) the first call
    // leaves 1, the second reaches 0, marks the process gone and still returns it, and the third
    // fails.
    if (countdown != FVanishCountdown.end() && --countdown->second <= 0) {
        FVanishCountdown.erase(countdown);
        process->Gone = true;
    }
    return process;
}

const TRecordedModule* TRecordedPSAPI::FindModule(const TRecordedProcess& process,
                                                  HMODULE module) const
{
    for (const TRecordedModule& m : process.Modules)
        if (m.Handle == module) return &m;
    return nullptr;
}

const TRecordedDriver* TRecordedPSAPI::FindDriver(DWORD_PTR base) const
{
    for (const TRecordedDriver& d : Drivers)
        if (d.Base == base) return &d;
    return nullptr;
}

bool TRecordedPSAPI::EnumProcessIds(DWORD* ids, int capacity, DWORD& count)
{
    Count("EnumProcessIds");
    if (!EnumProcessesSucceeds) return false;
    // Like the system: never more than the capacity, and the count is what was written.
    const size_t written = std::min(ProcessIds.size(), static_cast<size_t>(std::max(capacity, 0)));
    // When the array is too small the count does not show it: three ids with capacity 2 give two
    // ids and a count of 2. A negative capacity is raised to 0 before the cast, which would
    // otherwise turn it into a huge size.
    std::copy(ProcessIds.begin(), ProcessIds.begin() + static_cast<long>(written), ids);
    count = static_cast<DWORD>(written);
    return true;
}

bool TRecordedPSAPI::EnumDriverBases(LPVOID* bases, int capacity, DWORD& count)
{
    Count("EnumDriverBases");
    if (!EnumDriversSucceeds) return false;
    // Like the system: the count is what it has, the array gets what fits.
    const size_t fits = std::min(Drivers.size(), static_cast<size_t>(std::max(capacity, 0)));
    for (size_t i = 0; i < fits; ++i) bases[i] = reinterpret_cast<LPVOID>(Drivers[i].Base);
    // The full number, even when fewer were written, so a caller can see that its array was too
    // small.
    count = static_cast<DWORD>(Drivers.size());
    return true;
}

bool TRecordedPSAPI::EnumModules(TProcessObject& opened, HMODULE* modules, int capacity,
                                 DWORD& count)
{
    TRecordedProcess* process = Named("EnumModules", opened.Pid());
    if (process == nullptr) return false;
    // As the system's: refused, or no address space (a kernel thread has no images).
    if (!process->FullAccess || process->Modules.empty()) {
        // Refused access takes precedence: an empty module list gives ERROR_PARTIAL_COPY only when
        // FullAccess is set.
        SetLastError(process->FullAccess ? ERROR_PARTIAL_COPY : ERROR_ACCESS_DENIED);
        return false;
    }
    const size_t fits =
        std::min(process->Modules.size(), static_cast<size_t>(std::max(capacity, 0)));
    // With three modules and capacity 1, only the main executable's handle is written while the
    // count says 3.
    for (size_t i = 0; i < fits; ++i) modules[i] = process->Modules[i].Handle;
    count = static_cast<DWORD>(process->Modules.size());
    return true;
}

bool TRecordedPSAPI::GetModuleNames(TProcessObject& opened, HMODULE module, AnsiString& baseName,
                                    AnsiString& fullName)
{
    TRecordedProcess* process = Named("GetModuleNames", opened.Pid());
    if (process == nullptr || !process->FullAccess) return false;
    const TRecordedModule* m = FindModule(*process, module);
    if (m == nullptr || !m->NamesReadable) return false;
    baseName = m->BaseName;
    fullName = m->FullName;
    return true;
}

bool TRecordedPSAPI::GetDriverNames(DWORD_PTR imageBase, AnsiString& baseName, AnsiString& fullName)
{
    Count("GetDriverNames");
    const TRecordedDriver* driver = FindDriver(imageBase);
    if (driver == nullptr || !driver->NamesReadable) return false;
    baseName = driver->BaseName;
    fullName = driver->FullName;
    return true;
}

bool TRecordedPSAPI::GetModuleInfo(TProcessObject& opened, HMODULE module, DWORD_PTR& baseAddress,
                                   DWORD_PTR& imageSize, DWORD_PTR& entryPoint)
{
    TRecordedProcess* process = Named("GetModuleInfo", opened.Pid());
    if (process == nullptr || !process->FullAccess) return false;
    const TRecordedModule* m = FindModule(*process, module);
    if (m == nullptr || !m->InfoReadable) return false;
    baseAddress = m->BaseAddress;
    imageSize = m->ImageSize;
    entryPoint = m->EntryPoint;
    return true;
}

bool TRecordedPSAPI::KillProcess(DWORD pid, LONGLONG creationTime)
{
    // Built before any error code is set, so this string work cannot come between SetLastError and
    // the throw.
    const AnsiString cannotOpen = "Cannot open process, pid=" + IntToStr(pid);
    TRecordedProcess* process = Named("KillProcess", pid);
    // A reused pid passes Named, which then leaves no error code, so the code is set here for both
    // cases. ThrowLastError has to leave the function, because process may be null below.
    if (process == nullptr || process->Properties.CreationTime != creationTime) {
        SetLastError(ERROR_NO_SUCH_PROCESS);
        ThrowLastError(cannotOpen);
    }
    if (!process->Terminable) {
        SetLastError(ERROR_ACCESS_DENIED);
        ThrowLastError("Cannot terminate process");
    }
    // Later calls naming the pid now fail, but ProcessIds is left alone, so EnumProcessIds goes on
    // listing it.
    process->Gone = true;
    Terminated.push_back(pid);
    ++Pauses;
    return true;
}

bool TRecordedPSAPI::GetProcessProperties(TProcessObject& opened, TProcessProperties& properties)
{
    TRecordedProcess* process = Named("GetProcessProperties", opened.Pid());
    // Depends on QueryAccess alone, so a test can have a process whose properties are readable
    // while its modules are refused.
    if (process == nullptr || !process->QueryAccess) return false;
    properties = process->Properties;
    return true;
}

bool TRecordedPSAPI::GetDriverImageSize(DWORD_PTR imageBase, DWORD_PTR& imageSize)
{
    Count("GetDriverImageSize");
    const TRecordedDriver* driver = FindDriver(imageBase);
    if (driver == nullptr || !driver->KernelSizeKnown) return false;
    imageSize = driver->KernelSize;
    return true;
}

bool TRecordedPSAPI::GetProcessShownName(TProcessObject& opened, AnsiString& baseName,
                                         AnsiString& fullName)
{
    TRecordedProcess* process = Named("GetProcessShownName", opened.Pid());
    if (process == nullptr || !process->HasShownName) return false;
    baseName = process->ShownName;
    fullName = process->ShownFullName;
    return true;
}

TProcessObjectRef TRecordedPSAPI::OpenProcessObject(DWORD pid)
{
    // Opening uses up one of the calls given to VanishAfter: with a countdown of 1 the open
    // succeeds and the first read fails.
    if (Named("OpenProcessObject", pid) == nullptr) return nullptr;
    // Reads the table directly, since a second Named would count the open twice.
    const bool readable = Processes[pid].FullAccess;
    return std::make_shared<TProcessObject>(pid, nullptr,
                                            readable ? ProcessReadRights : ProcessQueryRights);
}

bool TRecordedPSAPI::GetProcessImageNames(TProcessObject& opened, AnsiString& baseName,
                                          AnsiString& fullName)
{
    TRecordedProcess* process = Named("GetProcessImageNames", opened.Pid());
    // The check for an empty list must come before front(), which needs at least one module.
    if (process == nullptr || !process->FullAccess || process->Modules.empty()) return false;
    const TRecordedModule& main = process->Modules.front();
    if (!main.NamesReadable) return false;
    baseName = main.BaseName;
    fullName = main.FullName;
    return true;
}
