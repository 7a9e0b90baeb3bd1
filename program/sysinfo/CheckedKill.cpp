#include "program/sysinfo/CheckedKill.h"

#include "platform/rtl/SysUtils.h"
#include "platform/ProcessHelpers.h"
#include "program/sysinfo/ThrowLastError.h"

namespace {

constexpr UINT KilledExitCode = 0xDEADBEEF;
constexpr DWORD PauseAfterKill = 500;

// Closes the opened process on every way out, also while an error is raised.
class TOpenedProcess {
public:
    TOpenedProcess(const TKillSystem& system, HANDLE handle) : FSystem(system), FHandle(handle) {}
    ~TOpenedProcess()
    {
        if (FHandle != nullptr) FSystem.Close(FHandle);
    }
    TOpenedProcess(const TOpenedProcess&) = delete;
    TOpenedProcess& operator=(const TOpenedProcess&) = delete;
    HANDLE Handle() const { return FHandle; }

private:
    const TKillSystem& FSystem;
    HANDLE FHandle;
};

}  // namespace

const TKillSystem& SystemKill()
{
    // Through lambdas: the system's own functions have the system's calling convention.
    static const TKillSystem system = {
        [](DWORD access, BOOL inherit, DWORD pid) { return OpenProcess(access, inherit, pid); },
        GetProcessCreationTime,
        [](HANDLE process, UINT exitCode) { return TerminateProcess(process, exitCode); },
        [](HANDLE handle) { return CloseHandle(handle); },
        [](DWORD milliseconds) { Sleep(milliseconds); },
    };
    return system;
}

void KillCheckedProcess(DWORD pid, LONGLONG creationTime, const TKillSystem& system)
{
    const AnsiString cannotOpen = "Cannot open process, pid=" + IntToStr(pid);
    TOpenedProcess process(system,
                           system.Open(PROCESS_TERMINATE | PROCESS_QUERY_INFORMATION, FALSE, pid));
    if (process.Handle() == nullptr) ThrowLastError(cannotOpen);
    // The snapshot may be old: when the pid now names a process that started at another time,
    // the process the user chose has gone, and the newer one must not be killed in its place.
    // When the start time cannot be read, which process the pid names is not known either.
    SetLastError(0);
    LONGLONG actualCreationTime = 0;
    if (!system.CreationTime(process.Handle(), actualCreationTime)) {
        if (GetLastError() == 0) SetLastError(ERROR_ACCESS_DENIED);
        ThrowLastError(cannotOpen);
    }
    if (actualCreationTime != creationTime) {
        SetLastError(ERROR_NO_SUCH_PROCESS);
        ThrowLastError(cannotOpen);
    }
    if (!system.Terminate(process.Handle(), KilledExitCode))
        ThrowLastError("Cannot terminate process");
    system.Pause(PauseAfterKill);
}
