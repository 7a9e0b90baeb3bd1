#include "platform/linux/KernelModules.h"

#include <sys/utsname.h>

#include <cstdarg>
#include <map>
#include <memory>
#include <mutex>

#include "platform/linux/KmodLibrary.h"

namespace vlinux {

namespace {

// libkmod would print its complaints (a missing index, an unreadable file) on stderr; the
// callers turn every failure into an empty text instead.
void QuietLog(void*, int, const char*, int, const char*, const char*, va_list) {}

struct ContextDeleter {
    void operator()(kmod_ctx* ctx) const { Kmod()->Unref(ctx); }
};

// libkmod's contexts are not thread-safe; every use holds this lock.
std::mutex& KmodLock() {
    static std::mutex lock;
    return lock;
}

// One libkmod context per modules folder, made on first use and kept for the run: making one
// reads the configuration, and the driver list asks once per loaded module. An empty key is
// the running kernel's folder; null without libkmod. The caller holds KmodLock().
kmod_ctx* ContextFor(const std::string& modulesDir) {
    const KmodCalls* kmod = Kmod();
    if (kmod == nullptr) return nullptr;
    static std::map<std::string, std::unique_ptr<kmod_ctx, ContextDeleter>> contexts;
    auto& slot = contexts[modulesDir];
    if (!slot) {
        kmod_ctx* ctx = kmod->New(modulesDir.empty() ? nullptr : modulesDir.c_str(), nullptr);
        if (ctx == nullptr) return nullptr;
        kmod->SetLogFn(ctx, QuietLog, nullptr);
        slot.reset(ctx);
    }
    return slot.get();
}

struct ModuleDeleter {
    void operator()(kmod_module* module) const { Kmod()->ModuleUnref(module); }
};
using ModulePtr = std::unique_ptr<kmod_module, ModuleDeleter>;

}  // namespace

std::string RunningKernelModulesDir() {
    struct utsname names;
    if (uname(&names) != 0) return std::string();
    return std::string("/lib/modules/") + names.release;
}

bool FindKernelModuleFile(const std::string& moduleName, std::string& path,
                          const std::string& modulesDir) {
    if (moduleName.empty()) return false;
    std::lock_guard<std::mutex> guard(KmodLock());
    kmod_ctx* ctx = ContextFor(modulesDir);
    if (ctx == nullptr) return false;
    const KmodCalls& kmod = *Kmod();
    kmod_module* raw = nullptr;
    if (kmod.ModuleNewFromName(ctx, moduleName.c_str(), &raw) < 0 || raw == nullptr) {
        return false;
    }
    ModulePtr module(raw);
    const char* file = kmod.ModuleGetPath(module.get());
    if (file == nullptr || *file == '\0') return false;  // unknown, or built into the kernel
    path = file;
    return true;
}

bool KernelModuleDescription(const std::string& filePath, std::string& description) {
    std::lock_guard<std::mutex> guard(KmodLock());
    kmod_ctx* ctx = ContextFor(std::string());
    if (ctx == nullptr) return false;
    const KmodCalls& kmod = *Kmod();
    kmod_module* raw = nullptr;
    if (kmod.ModuleNewFromPath(ctx, filePath.c_str(), &raw) < 0 || raw == nullptr) {
        return false;
    }
    ModulePtr module(raw);
    kmod_list* info = nullptr;
    if (kmod.ModuleGetInfo(module.get(), &info) < 0) return false;
    bool found = false;
    for (kmod_list* entry = info; entry != nullptr; entry = kmod.ListNext(info, entry)) {
        const char* key = kmod.InfoGetKey(entry);
        const char* value = kmod.InfoGetValue(entry);
        if (key != nullptr && value != nullptr && std::string(key) == "description") {
            description = value;
            found = true;
            break;
        }
    }
    kmod.InfoFreeList(info);
    return found;
}

}  // namespace vlinux
