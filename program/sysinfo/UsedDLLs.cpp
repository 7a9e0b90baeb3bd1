#include "program/sysinfo/UsedDLLs.h"

#include <algorithm>
#include <map>

#include "platform/rtl/BusyScope.h"
#include "platform/ProcessHelpers.h"
#include "program/sysinfo/FileHelpers.h"
#include "program/sysinfo/Snapshots.h"

void BuildUsedDLLs(TLocalPSAPI& provider, std::vector<TProcessInfo>& processes,
                   std::vector<TLoadedDLL>& usedDLLs)
{
    TBusyScope busy;
    TDescriptionScope descriptions;
    std::map<AnsiString, TLoadedDLL> byPath;

    EnsureProcesses(provider, processes);
    for (size_t p = 0; p < processes.size(); ++p) {
        TProcessInfo& process = processes[p];
        EnsureModules(provider, process);
        if (!process.HasName) continue;

        TDLLProcess user;
        user.HasName = true;
        user.Name = process.Name;
        user.FullName = process.FullName;
        user.ProcessIndex = static_cast<int>(p);
        bool userDescribed = false;  // the image's description is read once per process

        // Entry 0 is the process's main executable, never an entry of its own.
        for (size_t m = 1; m < process.Modules.size(); ++m) {
            const TModuleInfo& module = process.Modules[m];
            if (!module.HasName) continue;
            if (!userDescribed) {
                user.Description = GetFileDescription(NormalizeImagePath(process.FullName));
                userDescribed = true;
            }
            TLoadedDLL& dll = byPath[AnsiLowerCase(module.FullName)];
            dll.Users.push_back(user);
            if (dll.Users.size() == 1) {
                dll.HasName = true;
                dll.Name = module.Name;
                dll.FullName = module.FullName;
                dll.Description = GetFileDescription(NormalizeImagePath(module.FullName));
            }
        }
    }

    usedDLLs.reserve(byPath.size());
    for (auto& entry : byPath) usedDLLs.push_back(std::move(entry.second));
    if (!usedDLLs.empty()) SortByName(usedDLLs.begin(), usedDLLs.end());
}

void EnsureUsedDLLs(TLocalPSAPI& provider, std::vector<TProcessInfo>& processes,
                    std::vector<TLoadedDLL>& usedDLLs)
{
    if (usedDLLs.empty()) BuildUsedDLLs(provider, processes, usedDLLs);
}

namespace {

char UpperInCLocale(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The C library's case-insensitive equality in the C locale: only a to z fold.
bool SameTextInCLocale(const AnsiString& a, const AnsiString& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperInCLocale(a[i]) != UpperInCLocale(b[i])) return false;
    return true;
}

}  // namespace

DWORD_PTR GetLoadAddress(const TLoadedDLL& dll, const std::vector<TProcessInfo>& processes,
                         int user)
{
    if (user < 0 || static_cast<size_t>(user) >= dll.Users.size()) return 0;
    const int index = dll.Users[static_cast<size_t>(user)].ProcessIndex;
    if (index < 0 || static_cast<size_t>(index) >= processes.size()) return 0;
    for (const TModuleInfo& module : processes[static_cast<size_t>(index)].Modules)
        if (SameTextInCLocale(module.FullName, dll.FullName)) return module.BaseAddress;
    return 0;
}
