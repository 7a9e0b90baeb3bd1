// libkmod, bound when it is first needed rather than when the program starts: it brings
// libcrypto, liblzma and libzstd with it, whose loading would cost every start of the snapshot
// command (about 2 ms) although only the driver list and kernel-module descriptions use it.
#pragma once

#include <libkmod.h>

namespace vlinux {

// The calls the module readers make, with libkmod's own types.
struct KmodCalls {
    decltype(&kmod_new) New;
    decltype(&kmod_unref) Unref;
    decltype(&kmod_set_log_fn) SetLogFn;
    decltype(&kmod_module_new_from_name) ModuleNewFromName;
    decltype(&kmod_module_new_from_path) ModuleNewFromPath;
    decltype(&kmod_module_unref) ModuleUnref;
    decltype(&kmod_module_get_path) ModuleGetPath;
    decltype(&kmod_module_get_info) ModuleGetInfo;
    decltype(&kmod_module_info_get_key) InfoGetKey;
    decltype(&kmod_module_info_get_value) InfoGetValue;
    decltype(&kmod_module_info_free_list) InfoFreeList;
    decltype(&kmod_list_next) ListNext;
};

// The library's calls, bound once; null when libkmod.so.2 or one of its calls is missing, and
// then no module is known.
const KmodCalls* Kmod();

}  // namespace vlinux
