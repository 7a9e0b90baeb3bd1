#include "platform/linux/KernelModules.h"

#include <libkmod.h>
#include <sys/utsname.h>

#include <cstdarg>
#include <map>
#include <memory>
#include <mutex>

namespace vlinux {

namespace {

// libkmod would print its complaints (a missing index, an unreadable file) on stderr; the
// callers turn every failure into an empty text instead.
void QuietLog(void*, int, const char*, int, const char*, const char*, va_list) {}

struct ContextDeleter {
    void operator()(kmod_ctx* ctx) const { kmod_unref(ctx); }
};

// libkmod's contexts are not thread-safe; every use holds this lock.
std::mutex& KmodLock() {
    static std::mutex lock;
    return lock;
}

// One libkmod context per modules folder, made on first use and kept for the run: making one
// reads the configuration, and the driver list asks once per loaded module. An empty key is
// the running kernel's folder. The caller holds KmodLock().
kmod_ctx* ContextFor(const std::string& modulesDir) {
    static std::map<std::string, std::unique_ptr<kmod_ctx, ContextDeleter>> contexts;
    auto& slot = contexts[modulesDir];
    if (!slot) {
        kmod_ctx* ctx = kmod_new(modulesDir.empty() ? nullptr : modulesDir.c_str(), nullptr);
        if (ctx == nullptr) return nullptr;
        kmod_set_log_fn(ctx, QuietLog, nullptr);
        slot.reset(ctx);
    }
    return slot.get();
}

struct ModuleDeleter {
    void operator()(kmod_module* module) const { kmod_module_unref(module); }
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
    kmod_module* raw = nullptr;
    if (kmod_module_new_from_name(ctx, moduleName.c_str(), &raw) < 0 || raw == nullptr) {
        return false;
    }
    ModulePtr module(raw);
    const char* file = kmod_module_get_path(module.get());
    if (file == nullptr || *file == '\0') return false;  // unknown, or built into the kernel
    path = file;
    return true;
}

bool KernelModuleDescription(const std::string& filePath, std::string& description) {
    std::lock_guard<std::mutex> guard(KmodLock());
    kmod_ctx* ctx = ContextFor(std::string());
    if (ctx == nullptr) return false;
    kmod_module* raw = nullptr;
    if (kmod_module_new_from_path(ctx, filePath.c_str(), &raw) < 0 || raw == nullptr) {
        return false;
    }
    ModulePtr module(raw);
    kmod_list* info = nullptr;
    if (kmod_module_get_info(module.get(), &info) < 0) return false;
    bool found = false;
    kmod_list* entry = nullptr;
    kmod_list_foreach(entry, info) {
        const char* key = kmod_module_info_get_key(entry);
        const char* value = kmod_module_info_get_value(entry);
        if (key != nullptr && value != nullptr && std::string(key) == "description") {
            description = value;
            found = true;
            break;
        }
    }
    kmod_module_info_free_list(info);
    return found;
}

}  // namespace vlinux
