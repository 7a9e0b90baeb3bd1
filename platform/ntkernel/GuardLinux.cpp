// The stand-in kernel's guard on Linux: a fault signal inside a guarded call jumps back to the
// innermost guard.
#include "platform/ntkernel/NtKernel.h"

#include <csetjmp>
#include <csignal>
#include <cstdlib>

namespace {

struct GuardFrame {
    sigjmp_buf Jump;
    GuardFrame* Outer;
};

thread_local GuardFrame* t_topFrame = nullptr;
struct sigaction g_oldSegv, g_oldBus;

void RestoreFaultHandlers()
{
    sigaction(SIGSEGV, &g_oldSegv, nullptr);
    sigaction(SIGBUS, &g_oldBus, nullptr);
}

void LeaveGuard(GuardFrame* frame)
{
    t_topFrame = frame->Outer;
    if (!t_topFrame) RestoreFaultHandlers();
}

[[noreturn]] void JumpToInnermostGuard()
{
    GuardFrame* frame = t_topFrame;
    LeaveGuard(frame);
    siglongjmp(frame->Jump, 1);
}

void OnFault(int, siginfo_t*, void*)
{
    if (t_topFrame) JumpToInnermostGuard();
    // A fault outside every guard: let the previous handler (or the default) take it.
    RestoreFaultHandlers();
}

void InstallFaultHandlers()
{
    struct sigaction action = {};
    action.sa_sigaction = OnFault;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    sigaction(SIGSEGV, &action, &g_oldSegv);
    sigaction(SIGBUS, &action, &g_oldBus);
}

}  // namespace

VOID ExRaiseAccessViolation()
{
    if (!t_topFrame) std::abort();  // an unguarded fault stops the machine
    JumpToInnermostGuard();
}

BOOLEAN NtkCallGuarded(NTK_GUARDED_ROUTINE Routine, PVOID Context)
{
    GuardFrame frame;
    frame.Outer = t_topFrame;
    t_topFrame = &frame;
    if (!frame.Outer) InstallFaultHandlers();
    if (sigsetjmp(frame.Jump, 1) != 0) return FALSE;  // the frame was left by the jump
    Routine(Context);
    LeaveGuard(&frame);
    return TRUE;
}
