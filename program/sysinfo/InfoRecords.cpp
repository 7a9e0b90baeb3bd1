#include "program/sysinfo/InfoRecords.h"

#include <unordered_map>
#include <utility>

#include "platform/ProcessHelpers.h"
#include "program/sysinfo/FileHelpers.h"
#include "program/sysinfo/ProcessProperties.h"

const char* const CannotGetProcessImageName = "<cannot get process image name>";
const char* const CannotOpenProcess = "<cannot open process>";
const char* const CannotGetModuleName = "<cannot get module name>";
const char* const CannotGetDeviceDriverName = "<cannot get device driver name>";

namespace {

// Both names are overwritten because a provider can fail after writing the first: the local one
// sets the base name before it asks for the full path.
void SetPlaceholder(TBaseNamedObject& object, const char* placeholder)
{
    object.Name = placeholder;
    object.FullName = placeholder;
}

}  // namespace

TProcessInfo::TProcessInfo(TPSAPIAbstraction& provider, DWORD pid) : Pid(pid), ReadFromSystem(true)
{
    // One open serves every read of the record, and later its module list.
    Process = provider.OpenProcessObject(pid);
    if (Process && provider.GetProcessImageNames(*Process, Name, FullName)) {
        HasName = true;
        Description = GetFileDescription(NormalizeImagePath(FullName));
    }
    // Where the system shows every user a name for a process whose image cannot be read, the
    // process is listed under it. That name is the process's own choice, not its image: no file
    // is described for it.
    if (Process && !HasName && provider.GetProcessShownName(*Process, Name, FullName))
        HasName = true;
    // A process that can neither be read nor named gets no properties.
    if (Process && (HasName || Process->Readable())) {
        TProcessProperties properties;
        if (provider.GetProcessProperties(*Process, properties)) {
            Owner = std::move(properties.Owner);
            ParentPid = properties.ParentPid;
            CreationTime = properties.CreationTime;
            CmdLine = std::move(properties.CmdLine);
            CmdLineCut = properties.CmdLineCut;
            HardErrorMode = properties.HardErrorMode;
            Environment = std::move(properties.Environment);
            EnvironmentStrings = std::move(properties.EnvironmentStrings);
        } else {
            Owner = CannotGetProcessOwner;
            CmdLine = CannotGetProcessCommandLine;
        }
    }
    if (!HasName) SetPlaceholder(*this, CannotGetProcessImageName);
}

namespace {

void SetParentValid(TProcessInfo& process, const TProcessInfo* parent)
{
    if (parent != nullptr)
        process.ParentValid = ParentStartedFirst(parent->CreationTime, process.CreationTime);
    else
        process.ParentValid = process.ParentPid == 0;
}

}  // namespace

void TProcessInfo::ComputeParentValid(const std::vector<TProcessInfo>& processes)
{
    SetParentValid(*this, FindProcess(processes, ParentPid));
}

void ComputeParentsValid(std::vector<TProcessInfo>& processes)
{
    std::unordered_map<DWORD, const TProcessInfo*> byPid;
    byPid.reserve(processes.size());
    for (const TProcessInfo& process : processes) byPid.emplace(process.Pid, &process);
    for (TProcessInfo& process : processes) {
        const auto parent = byPid.find(process.ParentPid);
        SetParentValid(process, parent == byPid.end() ? nullptr : parent->second);
    }
}

const TProcessInfo* FindProcess(const std::vector<TProcessInfo>& processes, DWORD pid)
{
    for (const TProcessInfo& process : processes)
        if (process.Pid == pid) return &process;
    return nullptr;
}

TModuleInfo::TModuleInfo(TPSAPIAbstraction& provider, TProcessObject* process, HMODULE module)
{
    if (process == nullptr) {
        SetPlaceholder(*this, CannotOpenProcess);
        return;
    }
    provider.GetModuleInfo(*process, module, BaseAddress, ImageSize, EntryPoint);
    if (provider.GetModuleNames(*process, module, Name, FullName)) {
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
