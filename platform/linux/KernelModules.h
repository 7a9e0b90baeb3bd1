// Kernel module files and their descriptions, through libkmod.
#pragma once

#include <string>

namespace vlinux {

// The modules folder of the running kernel: /lib/modules/<release>.
std::string RunningKernelModulesDir();

// Resolves a loaded module's name (as /proc/modules lists it) to its file.
// modulesDir is the folder holding modules.dep(.bin); empty means the running
// kernel's. False when libkmod does not know the module or it has no file
// (built into the kernel).
bool FindKernelModuleFile(const std::string& moduleName, std::string& path,
                          const std::string& modulesDir = std::string());

// The modinfo "description" of a kernel module file (.ko, .ko.xz, .ko.zst,
// .ko.gz as libkmod reads them). False when the file is no module or has no
// description.
bool KernelModuleDescription(const std::string& filePath, std::string& description);

}  // namespace vlinux
