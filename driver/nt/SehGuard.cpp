// The driver's guard on 32-bit NT: a real structured-exception frame, as 32-bit GCC has no
// __try. The guard puts a registration record on the thread's fs:[0] chain and calls the
// routine. When an exception is dispatched to the record, its handler unwinds every frame that
// the routine entered (RtlUnwind calls their handlers and takes them off the chain), then resumes
// the guard past the call with the stack and registers it had before the call.
//
// The same file serves Kvo.sys (RtlUnwind from ntoskrnl.exe) and the driver's tests under Wine
// in user mode (RtlUnwind from kernel32), where the stand-in kernel raises real exceptions.
#include "driver/KvoKernel.h"

namespace {

// The head of an exception record: the handler only reads its flags.
struct ExceptionRecordHead {
    ULONG ExceptionCode;
    ULONG ExceptionFlags;
};
constexpr ULONG UnwindingFlags = 0x2 | 0x4;  // EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND
constexpr int ContinueSearch = 1;            // ExceptionContinueSearch

// A registration record (the next record and the handler: the layout the dispatcher walks),
// followed by where the guard resumes.
struct GuardRecord {
    GuardRecord* Next;
    PVOID Handler;
    void* Resume[5];  // __builtin_setjmp's frame, stack and resume address
};

}  // namespace

// The system's RtlUnwind, named by its stdcall symbol so that no header's declaration of it
// has to agree with ours.
extern "C" VOID __attribute__((stdcall))
KvoRtlUnwind(PVOID TargetFrame, PVOID TargetIp, PVOID ExceptionRecord,
             PVOID ReturnValue) __asm__("_RtlUnwind@16");

namespace {

GuardRecord* ChainHead()
{
    GuardRecord* head;
    __asm__ __volatile__("movl %%fs:0, %0" : "=r"(head) : : "memory");
    return head;
}

void SetChainHead(GuardRecord* head)
{
    __asm__ __volatile__("movl %0, %%fs:0" : : "r"(head) : "memory");
}

extern "C" int __attribute__((cdecl))
KvoGuardHandler(ExceptionRecordHead* Record, GuardRecord* Frame, PVOID Context, PVOID Dispatcher)
{
    (void)Context;
    (void)Dispatcher;
    // While the chain is being unwound for an outer frame, this guard just lets it pass.
    if (Record->ExceptionFlags & UnwindingFlags) return ContinueSearch;
    // Unwinds and removes every record above ours (the routine's, and the dispatcher's own),
    // then returns here.
    KvoRtlUnwind(Frame, nullptr, Record, nullptr);
    __builtin_longjmp(Frame->Resume, 1);
}

// The routine is called through this function, never inlined into the guard, so that nothing
// of it can be moved next to the point the guard resumes at.
__attribute__((noinline)) void CallRoutine(KVO_GUARDED_ROUTINE Routine, PVOID Context)
{
    Routine(Context);
    __asm__ __volatile__("" : : : "memory");
}

}  // namespace

BOOLEAN KvoCallGuarded(KVO_GUARDED_ROUTINE Routine, PVOID Context)
{
    GuardRecord frame;
    frame.Next = ChainHead();
    frame.Handler = (PVOID)KvoGuardHandler;
    if (__builtin_setjmp(frame.Resume) != 0) {
        // Resumed by the handler: the frames inside are unwound, ours is still the chain's head.
        SetChainHead(frame.Next);
        return FALSE;
    }
    SetChainHead(&frame);
    CallRoutine(Routine, Context);
    SetChainHead(frame.Next);
    return TRUE;
}
