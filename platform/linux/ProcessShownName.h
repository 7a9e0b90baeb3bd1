// The name under which a process whose image cannot be read is listed, as ps names it: a kernel
// thread as its command in brackets, any other process by its command, with the first argument
// of its command line as its full name when that is an absolute path. Stat and cmdline are
// readable by every user, so every process that /proc lists gets a name this way. The command
// line is the process's own choice (exec -a), so a full name taken from it says so: it never
// passes for the image's path.
#pragma once

#include <string>
#include <string_view>

#include "platform/Win32.h"
#include "platform/linux/ProcStat.h"

namespace vlinux {

constexpr uint64_t kKernelThreadFlag = 0x00200000;  // PF_KTHREAD
constexpr uint32_t kKernelThreadDaemon = 2;         // kthreadd, the parent of every kernel thread

// Follows a full name that was taken from the command line.
constexpr const char* kNamedByCommandLine = " (as its command line names it)";

struct ShownName {
    std::string Name;
    std::string FullName;
};

bool IsKernelThread(const ProcStat& stat);

// The name from the process's stat and the bytes of its cmdline file.
ShownName ShownProcessName(const ProcStat& stat, std::string_view cmdline);

// Reads stat and cmdline of the process behind the handle. False with the last error when its
// stat cannot be read or parsed.
bool ReadShownProcessName(HANDLE process, ShownName& name);

}  // namespace vlinux
