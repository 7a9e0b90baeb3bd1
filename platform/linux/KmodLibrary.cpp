#include "platform/linux/KmodLibrary.h"

#include <dlfcn.h>

namespace vlinux {

namespace {

template <class Call>
bool Bind(void* library, const char* name, Call& call) {
    call = reinterpret_cast<Call>(dlsym(library, name));
    return call != nullptr;
}

const KmodCalls* BindKmod() {
    // The library stays loaded for the rest of the run: contexts made through it are kept.
    void* library = dlopen("libkmod.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return nullptr;
    static KmodCalls calls;
    const bool bound = Bind(library, "kmod_new", calls.New) &&
                       Bind(library, "kmod_unref", calls.Unref) &&
                       Bind(library, "kmod_set_log_fn", calls.SetLogFn) &&
                       Bind(library, "kmod_module_new_from_name", calls.ModuleNewFromName) &&
                       Bind(library, "kmod_module_new_from_path", calls.ModuleNewFromPath) &&
                       Bind(library, "kmod_module_unref", calls.ModuleUnref) &&
                       Bind(library, "kmod_module_get_path", calls.ModuleGetPath) &&
                       Bind(library, "kmod_module_get_info", calls.ModuleGetInfo) &&
                       Bind(library, "kmod_module_info_get_key", calls.InfoGetKey) &&
                       Bind(library, "kmod_module_info_get_value", calls.InfoGetValue) &&
                       Bind(library, "kmod_module_info_free_list", calls.InfoFreeList) &&
                       Bind(library, "kmod_list_next", calls.ListNext);
    return bound ? &calls : nullptr;
}

}  // namespace

const KmodCalls* Kmod() {
    static const KmodCalls* const calls = BindKmod();
    return calls;
}

}  // namespace vlinux
