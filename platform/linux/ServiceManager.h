// Our service control manager. The machine-wide registry of services is the folder
// RunRoot()/services (root only): one folder per service holding its configuration, its
// running state and a mark when it is to be deleted once it stops. Starting a service runs its
// image path as the helper of the device of the same name; stopping it ends that process
// (ServiceManagerProcess.h).
//
// Every change to the registry is made under one lock file, so that two programs that install
// and remove the same service at the same time see each step whole.
#pragma once

#include <string>

#include "platform/Win32.h"

namespace vlinux {

// RunRoot()/services.
std::string ServiceRegistryFolder();

}  // namespace vlinux
