// EnumDeviceDrivers and its naming functions over /proc/kallsyms and /proc/modules.
#include "platform/linux/DeviceDrivers.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/Win32.h"
#include "platform/linux/KernelImages.h"
#include "platform/linux/KernelModules.h"
#include "platform/linux/NameBuffer.h"
#include "platform/linux/ProcRoot.h"

namespace vlinux {

namespace {

// The kernel image does not move while we run; kallsyms is large, so it is read once per root.
struct KernelExtentCache {
    std::mutex Lock;
    std::string Root;
    bool Read = false;
    KernelExtent Extent;
};
KernelExtentCache& ExtentCache() {
    static KernelExtentCache cache;
    return cache;
}

// Serves the extent from the cache while the proc root is the one it was read under; otherwise it
// reads and parses kallsyms with the lock held, so that concurrent first callers wait for one
// parse instead of each doing their own. The caller gets a copy and needs no lock afterwards.
bool KernelExtentOf(KernelExtent& extent) {
    KernelExtentCache& cache = ExtentCache();
    std::lock_guard<std::mutex> guard(cache.Lock);
    if (!cache.Read || cache.Root != ProcRoot()) {
        std::string text;
        if (!ReadWholeFile(ProcRoot() + "/kallsyms", text)) {
            // A failed read leaves the cache fields as they were, so the next call finds the same
            // mismatch and tries again.
            SetLastError(static_cast<DWORD>(errno));
            return false;
        }
        cache.Extent = ParseKallsyms(text);
        cache.Root = ProcRoot();
        cache.Read = true;
    }
    extent = cache.Extent;
    return true;
}

// The modules in /proc/modules order; none when the kernel has no modules (no such file).
std::vector<LoadedModule> LoadedModules() {
    std::string text;
    // The list is read anew on each call, unlike the kernel's extent, because modules can be
    // loaded and unloaded while we run.
    if (!ReadWholeFile(ProcRoot() + "/modules", text)) return {};
    return ParseProcModules(text);
}

std::string KernelRelease() {
    utsname names;
    return uname(&names) == 0 ? names.release : "";
}

enum class ImageKind { None, Kernel, Module };

// Which loaded image starts at base.
ImageKind FindImage(LPVOID imageBase, LoadedModule& module, KernelExtent& kernel) {
    const uint64_t base = reinterpret_cast<uint64_t>(imageBase);
    // Base 0 must match nothing: hidden kernel addresses read as 0, and a null imageBase would
    // otherwise pass for the kernel. When the extent cannot be read, the modules are still
    // searched.
    if (base != 0 && KernelExtentOf(kernel) && kernel.Text == base) return ImageKind::Kernel;
    if (base != 0) {
        for (LoadedModule& loaded : LoadedModules()) {
            if (loaded.Address == base) {
                // The vector is a temporary that lives until the loop ends, so its element can be
                // moved out instead of copied.
                module = std::move(loaded);
                return ImageKind::Module;
            }
        }
    }
    // Replaces whatever error a failed kallsyms read left behind.
    SetLastError(ERROR_INVALID_PARAMETER);
    return ImageKind::None;
}

}  // namespace

std::string KernelImageFileIn(const std::string& bootDir, const std::string& release) {
    for (const char* prefix : {"/vmlinuz-", "/vmlinux-"}) {
        const std::string path = bootDir + prefix + release;
        if (access(path.c_str(), F_OK) == 0) return path;
    }
    return release;
}

void ClearKernelExtentCache() {
    KernelExtentCache& cache = ExtentCache();
    std::lock_guard<std::mutex> guard(cache.Lock);
    // Dropping the flag is enough, as the next KernelExtentOf then overwrites the extent. A
    // changed root already forces a new read; this covers changed contents under the same root.
    cache.Read = false;
}

}  // namespace vlinux

using vlinux::ImageKind;

BOOL EnumDeviceDrivers(LPVOID* imageBases, DWORD cb, LPDWORD bytesNeeded) {
    // A null imageBases is accepted only with cb 0, which lets a caller ask for the size needed
    // before allocating.
    if (!bytesNeeded || (cb && !imageBases)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    vlinux::KernelExtent kernel;
    if (!vlinux::KernelExtentOf(kernel)) return FALSE;
    if (kernel.Text == 0) {
        // The kernel hides its addresses from us (kptr_restrict, no privilege).
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The kernel comes first, then the modules in their /proc/modules order.
    std::vector<uint64_t> bases{kernel.Text};
    for (const vlinux::LoadedModule& module : vlinux::LoadedModules()) {
        // A module whose address reads 0 is left out, since FindImage could not find it again by
        // that base.
        if (module.Address != 0) bases.push_back(module.Address);
    }
    // Only whole entries that fit are written, but bytesNeeded reports the full list. With 3
    // images, 8-byte pointers and cb 20, the capacity is 2: two bases are stored and bytesNeeded
    // is 24, which tells the caller to retry with a larger buffer.
    const size_t capacity = cb / sizeof(LPVOID);
    for (size_t i = 0; i < bases.size() && i < capacity; ++i)
        imageBases[i] = reinterpret_cast<LPVOID>(bases[i]);
    *bytesNeeded = static_cast<DWORD>(bases.size() * sizeof(LPVOID));
    return TRUE;
}

DWORD GetDeviceDriverBaseNameA(LPVOID imageBase, LPSTR baseName, DWORD size) {
    vlinux::LoadedModule module;
    vlinux::KernelExtent kernel;
    switch (vlinux::FindImage(imageBase, module, kernel)) {
        case ImageKind::Kernel:
            return vlinux::CopyToNameBuffer("vmlinux", baseName, size);
        case ImageKind::Module:
            return vlinux::CopyToNameBuffer(module.Name, baseName, size);
        case ImageKind::None:
            break;
    }
    return 0;
}

DWORD GetDeviceDriverFileNameA(LPVOID imageBase, LPSTR fileName, DWORD size) {
    vlinux::LoadedModule module;
    vlinux::KernelExtent kernel;
    switch (vlinux::FindImage(imageBase, module, kernel)) {
        case ImageKind::Kernel:
            return vlinux::CopyToNameBuffer(
                vlinux::KernelImageFileIn("/boot", vlinux::KernelRelease()), fileName, size);
        case ImageKind::Module: {
            std::string path;
            if (!vlinux::FindKernelModuleFile(module.Name, path)) {
                SetLastError(ERROR_FILE_NOT_FOUND);
                return 0;
            }
            return vlinux::CopyToNameBuffer(path, fileName, size);
        }
        case ImageKind::None:
            break;
    }
    return 0;
}

BOOL GetDeviceDriverImageSize(LPVOID imageBase, DWORD_PTR* imageSize) {
    if (!imageSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    vlinux::LoadedModule module;
    vlinux::KernelExtent kernel;
    switch (vlinux::FindImage(imageBase, module, kernel)) {
        case ImageKind::Kernel:
            if (kernel.End == 0) {
                SetLastError(ERROR_NOT_SUPPORTED);
                return FALSE;
            }
            *imageSize = static_cast<DWORD_PTR>(kernel.End - kernel.Text);
            return TRUE;
        case ImageKind::Module:
            *imageSize = static_cast<DWORD_PTR>(module.Size);
            return TRUE;
        case ImageKind::None:
            break;
    }
    return FALSE;
}
