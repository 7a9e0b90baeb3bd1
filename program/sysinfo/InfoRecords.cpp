#include "program/sysinfo/InfoRecords.h"

#include "platform/ProcessHelpers.h"
#include "program/sysinfo/FileHelpers.h"
#include "program/sysinfo/ProcessProperties.h"

const char* const CannotGetProcessImageName = "<cannot get process image name>";
const char* const CannotOpenProcess = "<cannot open process>";
const char* const CannotGetModuleName = "<cannot get module name>";
const char* const CannotGetDeviceDriverName = "<cannot get device driver name>";

namespace {

void SetPlaceholder(TBaseNamedObject& object, const char* placeholder)
{
    object.Name = placeholder;
    object.FullName = placeholder;
}

}  // namespace

TProcessInfo::TProcessInfo(TPSAPIAbstraction& provider, DWORD pid) : Pid(pid)
{
    HMODULE firstModule = nullptr;
    DWORD count = 0;
    const bool enumerated = provider.EnumModules(pid, &firstModule, 1, count);
    if (enumerated && provider.GetModuleNames(pid, firstModule, Name, FullName)) {
        HasName = true;
        Description = GetFileDescription(NormalizeImagePath(FullName));
    }
    // Where the system shows every user a name for a process whose image cannot be read, the
    // process is listed under it. A full name that is more than the short name is a path.
    const bool shown = !HasName && provider.GetProcessShownName(pid, Name, FullName);
    if (shown) {
        HasName = true;
        if (FullName != Name) Description = GetFileDescription(NormalizeImagePath(FullName));
    }
    // A process that can neither be enumerated nor named gets no properties.
    if (enumerated || shown) {
        TProcessProperties properties;
        if (provider.GetProcessProperties(pid, properties)) {
            Owner = properties.Owner;
            ParentPid = properties.ParentPid;
            CreationTime = properties.CreationTime;
            CmdLine = properties.CmdLine;
            HardErrorMode = properties.HardErrorMode;
            Environment = properties.Environment;
            EnvironmentStrings = properties.EnvironmentStrings;
        } else {
            Owner = CannotGetProcessOwner;
            CmdLine = CannotGetProcessCommandLine;
        }
    }
    if (!HasName) SetPlaceholder(*this, CannotGetProcessImageName);
}

void TProcessInfo::ComputeParentValid(const std::vector<TProcessInfo>& processes)
{
    const TProcessInfo* parent = FindProcess(processes, ParentPid);
    if (parent != nullptr)
        ParentValid = ParentStartedFirst(parent->CreationTime, CreationTime);
    else
        ParentValid = ParentPid == 0;
}

const TProcessInfo* FindProcess(const std::vector<TProcessInfo>& processes, DWORD pid)
{
    for (const TProcessInfo& process : processes)
        if (process.Pid == pid) return &process;
    return nullptr;
}

TModuleInfo::TModuleInfo(TPSAPIAbstraction& provider, DWORD pid, HMODULE module)
{
    if (pid == 0 && module == nullptr) {
        SetPlaceholder(*this, CannotOpenProcess);
        return;
    }
    provider.GetModuleInfo(pid, module, BaseAddress, ImageSize, EntryPoint);
    if (provider.GetModuleNames(pid, module, Name, FullName)) {
        HasName = true;
        Description = GetFileDescription(NormalizeImagePath(FullName));
    } else {
        SetPlaceholder(*this, CannotGetModuleName);
    }
}

TDriverInfo::TDriverInfo(TPSAPIAbstraction& provider, DWORD_PTR imageBase) : ImageBase(imageBase)
{
    if (!provider.GetDriverNames(imageBase, Name, FullName)) {
        SetPlaceholder(*this, CannotGetDeviceDriverName);
        return;
    }
    HasName = true;
    const AnsiString path = NormalizeImagePath(FullName);
    Description = GetFileDescription(path);
    // A compressed module's file is smaller than the module in memory: the kernel's own
    // extent, where it reports one, is the size.
    DWORD_PTR kernelSize = 0;
    if (provider.GetDriverImageSize(imageBase, kernelSize))
        ImageSize = kernelSize;
    else
        ImageSize = GetFileSizeByName(path);
}
