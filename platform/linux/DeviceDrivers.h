// The loaded kernel images: the kernel itself and its modules.
#pragma once

#include <string>

namespace vlinux {

// The kernel image's file in bootDir: vmlinuz-<release>, else vmlinux-<release>; where neither
// file is there (a container, a kernel booted from elsewhere), the release itself, so that no
// path that does not exist is shown.
std::string KernelImageFileIn(const std::string& bootDir, const std::string& release);

// Forgets the kernel's extent read from kallsyms (tests that switch proc roots call it).
void ClearKernelExtentCache();

}  // namespace vlinux
