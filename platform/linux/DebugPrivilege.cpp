// Linux has no privilege to switch on: a process can read every other process when it runs as
// root or holds CAP_SYS_PTRACE.
#include "platform/ProcessHelpers.h"
#include "platform/linux/Capabilities.h"

bool EnableDebugPrivilege() { return vlinux::CanReadEveryProcess(); }
