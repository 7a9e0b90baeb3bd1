// The modules of a process: the images its maps show, named and described.
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/Win32.h"
#include "platform/linux/ElfEntry.h"
#include "platform/linux/NameBuffer.h"
#include "platform/linux/ProcessObject.h"

using vlinux::ModuleImage;
using vlinux::ProcessObject;

namespace {
// The images of the process behind a handle that may read its memory; null with the last error.
std::shared_ptr<const std::vector<ModuleImage>> ImagesOf(HANDLE process,
                                                         std::unique_ptr<ProcessObject>& own,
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

const ModuleImage* FindImage(const std::vector<ModuleImage>& images, HMODULE module) {
    const uint64_t base = reinterpret_cast<uint64_t>(module);
    for (const ModuleImage& image : images) {
        if (image.Base == base) return &image;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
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
    if (images->empty()) {
        // Kernel threads and zombies have no address space.
        SetLastError(ERROR_PARTIAL_COPY);
        return FALSE;
    }
    const size_t capacity = cb / sizeof(HMODULE);
    for (size_t i = 0; i < images->size() && i < capacity; ++i)
        modules[i] = reinterpret_cast<HMODULE>((*images)[i].Base);
    *bytesNeeded = static_cast<DWORD>(images->size() * sizeof(HMODULE));
    return TRUE;
}

DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR baseName, DWORD size) {
    std::unique_ptr<ProcessObject> own;
    const auto images = ImagesOf(process, own);
    if (!images) return 0;
    const ModuleImage* image = FindImage(*images, module);
    return image ? vlinux::CopyToNameBuffer(vlinux::BaseNameOf(image->Path), baseName, size) : 0;
}

DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR fileName, DWORD size) {
    std::unique_ptr<ProcessObject> own;
    const auto images = ImagesOf(process, own);
    if (!images) return 0;
    const ModuleImage* image = FindImage(*images, module);
    return image ? vlinux::CopyToNameBuffer(image->Path, fileName, size) : 0;
}

BOOL GetModuleInformation(HANDLE process, HMODULE module, LPMODULEINFO moduleInfo, DWORD cb) {
    if (!moduleInfo || cb < sizeof(MODULEINFO)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::unique_ptr<ProcessObject> own;
    ProcessObject* target = nullptr;
    const auto images = ImagesOf(process, own, &target);
    if (!images) return FALSE;
    const ModuleImage* image = FindImage(*images, module);
    if (!image) return FALSE;

    // The ELF header and the program headers after it, as mapped at the base. An image whose
    // header cannot be read (or is no ELF header) is still described, with no entry point.
    static const uint64_t pageSize = static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
    uint8_t header[4096];
    const size_t want =
        static_cast<size_t>(std::min<uint64_t>(sizeof header, image->End - image->Base));
    const ssize_t got = target->ReadMemory(image->Base, header, want);
    uint64_t entry = 0;
    if (got <= 0 ||
        !vlinux::ElfEntryPoint(header, static_cast<size_t>(got), image->Base, pageSize, entry))
        entry = 0;

    moduleInfo->lpBaseOfDll = reinterpret_cast<LPVOID>(image->Base);
    moduleInfo->SizeOfImage =
        static_cast<DWORD>(std::min<uint64_t>(image->End - image->Base, UINT32_MAX));
    moduleInfo->EntryPoint = reinterpret_cast<LPVOID>(entry);
    return TRUE;
}
