// Processes: enumeration, opening, memory reads, termination, and closing any handle.
#include "platform/linux/Processes.h"

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/linux/ProcRoot.h"
#include "platform/linux/ProcessObject.h"
#include "platform/linux/TextScan.h"
#include "platform/linux/UniqueFd.h"

using vlinux::ProcessObject;

BOOL EnumProcesses(DWORD* processIds, DWORD cb, DWORD* bytesReturned) {
    if (!bytesReturned || (cb && !processIds)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const vlinux::UniqueDir dir(opendir(vlinux::ProcRoot().c_str()));
    if (!dir) {
        SetLastError(static_cast<DWORD>(errno));
        return FALSE;
    }
    std::vector<DWORD> ids;
    while (const dirent* entry = readdir(dir.get())) {
        uint64_t pid = 0;
        if (vlinux::ParseDecimal(entry->d_name, pid) && pid > 0 && pid <= UINT32_MAX)
            ids.push_back(static_cast<DWORD>(pid));
    }
    // A new snapshot begins: the entry points learnt by file are read anew.
    vlinux::SharedImageEntries().Clear();
    std::sort(ids.begin(), ids.end());
    ids.insert(ids.begin(), 0);  // the idle task, as the system lists it first

    const size_t capacity = cb / sizeof(DWORD);
    const size_t count = std::min(capacity, ids.size());
    std::copy(ids.begin(), ids.begin() + static_cast<ptrdiff_t>(count), processIds);
    *bytesReturned = static_cast<DWORD>(count * sizeof(DWORD));
    return TRUE;
}

HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId) {
    // inheritHandle has no meaning here: the handle's fds are close-on-exec.
    std::unique_ptr<ProcessObject> process =
        ProcessObject::Open(vlinux::ProcRoot(), processId, desiredAccess);
    if (!process) return nullptr;
    return vlinux::RegisterHandle(std::move(process));
}

BOOL CloseHandle(HANDLE handle) {
    if (handle == vlinux::CurrentProcessPseudoHandle()) return TRUE;
    if (!vlinux::ReleaseHandle(handle)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HANDLE GetCurrentProcess() { return vlinux::CurrentProcessPseudoHandle(); }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
    // Linux sets the exit status of a killed process itself (killed by SIGKILL); the exit code
    // asked for cannot be given to it.
    (void)exitCode;
    std::unique_ptr<ProcessObject> own;
    ProcessObject* target = vlinux::ResolveProcess(process, own);
    if (!target) return FALSE;
    if (!(target->Access() & PROCESS_TERMINATE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    int result;
    if (target->PidFd() >= 0) {
        // Through the pidfd: a pid that was reused meanwhile is never signalled.
        result =
            static_cast<int>(syscall(SYS_pidfd_send_signal, target->PidFd(), SIGKILL, nullptr, 0));
    } else if (vlinux::IsLiveProcRoot()) {
        // A kernel without pidfds: the dir fd still reads only while its process lives, so a
        // readable stat right before the kill means the pid is still that process's.
        std::string stat;
        result = vlinux::ReadFileAt(target->DirFd(), "stat", stat, 4096)
                     ? kill(static_cast<pid_t>(target->Pid()), SIGKILL)
                     : -1;
    } else {
        errno = EOPNOTSUPP;  // a fixture tree has no processes to signal
        result = -1;
    }
    if (result < 0) {
        SetLastError(errno == EPERM ? ERROR_ACCESS_DENIED : static_cast<DWORD>(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL ReadProcessMemory(HANDLE process, LPCVOID baseAddress, LPVOID buffer, SIZE_T size,
                       SIZE_T* bytesRead) {
    if (bytesRead) *bytesRead = 0;
    std::unique_ptr<ProcessObject> own;
    ProcessObject* target = vlinux::ResolveProcess(process, own);
    if (!target) return FALSE;
    if (!(target->Access() & PROCESS_VM_READ)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (size && !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const ssize_t got = target->ReadMemory(reinterpret_cast<uint64_t>(baseAddress), buffer, size);
    if (got < 0) {
        SetLastError(errno == EPERM || errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_PARTIAL_COPY);
        return FALSE;
    }
    if (bytesRead) *bytesRead = static_cast<SIZE_T>(got);
    if (static_cast<SIZE_T>(got) < size) {
        SetLastError(ERROR_PARTIAL_COPY);
        return FALSE;
    }
    return TRUE;
}
