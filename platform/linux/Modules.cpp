// The modules of a process: the images its maps show, named and described.
#include "platform/linux/Modules.h"

#include <algorithm>
#include <cstring>

#include "platform/Win32.h"
#include "platform/linux/NameBuffer.h"
#include "platform/linux/ProcessObject.h"

using vlinux::ModuleImage;
using vlinux::ProcessImages;
using vlinux::ProcessObject;

namespace {
// The images of the process behind a handle that may read its memory; null with the last error.
std::shared_ptr<const ProcessImages> ImagesOf(HANDLE process, std::unique_ptr<ProcessObject>& own,
                                              ProcessObject** target = nullptr) {
    ProcessObject* object = vlinux::ResolveProcess(process, own);
    if (!object) return nullptr;
    if (!(object->Access() & PROCESS_VM_READ)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    if (target) *target = object;
    return object->Images();
}

// The position of the image a module handle names; false with ERROR_INVALID_HANDLE.
bool FindImage(const ProcessImages& images, HMODULE module, size_t& index) {
    const uint64_t base = reinterpret_cast<uint64_t>(module);
    const std::vector<ModuleImage>& list = images.List();
    for (index = 0; index < list.size(); ++index) {
        if (list[index].Base == base) return true;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

}  // namespace

BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb, LPDWORD bytesNeeded) {
    if (!bytesNeeded || (cb && !modules)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::unique_ptr<ProcessObject> own;
    const auto images = ImagesOf(process, own);
    if (!images) return FALSE;
    const std::vector<ModuleImage>& list = images->List();
    if (list.empty()) {
        // Kernel threads and zombies have no address space.
        SetLastError(ERROR_PARTIAL_COPY);
        return FALSE;
    }
    const size_t capacity = cb / sizeof(HMODULE);
    for (size_t i = 0; i < list.size() && i < capacity; ++i)
        modules[i] = reinterpret_cast<HMODULE>(list[i].Base);
    *bytesNeeded = static_cast<DWORD>(list.size() * sizeof(HMODULE));
    return TRUE;
}

DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR baseName, DWORD size) {
    std::unique_ptr<ProcessObject> own;
    const auto images = ImagesOf(process, own);
    size_t index = 0;
    if (!images || !FindImage(*images, module, index)) return 0;
    return vlinux::CopyToNameBuffer(vlinux::BaseNameOf(images->List()[index].Path), baseName, size);
}

DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR fileName, DWORD size) {
    std::unique_ptr<ProcessObject> own;
    const auto images = ImagesOf(process, own);
    size_t index = 0;
    if (!images || !FindImage(*images, module, index)) return 0;
    return vlinux::CopyToNameBuffer(images->List()[index].Path, fileName, size);
}

BOOL GetModuleInformation(HANDLE process, HMODULE module, LPMODULEINFO moduleInfo, DWORD cb) {
    if (!moduleInfo || cb < sizeof(MODULEINFO)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::unique_ptr<ProcessObject> own;
    ProcessObject* target = nullptr;
    const auto images = ImagesOf(process, own, &target);
    size_t index = 0;
    if (!images || !FindImage(*images, module, index)) return FALSE;
    const ModuleImage& image = images->List()[index];

    // The ELF header as mapped at the base. An image whose header cannot be read (or is no ELF
    // header) is still described, with no entry point.
    const uint64_t entry =
        images->EntryPoint(index, [target](uint64_t address, void* buffer, size_t size) {
            return target->ReadMemory(address, buffer, size);
        });
    target->ReleaseMemory();
    moduleInfo->lpBaseOfDll = reinterpret_cast<LPVOID>(image.Base);
    moduleInfo->SizeOfImage =
        static_cast<DWORD>(std::min<uint64_t>(image.End - image.Base, UINT32_MAX));
    moduleInfo->EntryPoint = reinterpret_cast<LPVOID>(entry);
    return TRUE;
}
