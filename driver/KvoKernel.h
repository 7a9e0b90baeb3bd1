// The kernel the driver is built against: the NT kernel's own headers for Kvo.sys, the
// user-space stand-in of platform/ntkernel for the tests. Besides the kernel's routines the
// driver needs three things that no kernel header declares: the service descriptor table, the
// IDT register (SIDT) and its structured exception guard, spelled here as KVO_TRY, KVO_EXCEPT and
// KVO_END_TRY.
#pragma once

#ifdef _WIN32

#include <ntddk.h>

extern "C" __declspec(dllimport) ULONG_PTR KeServiceDescriptorTable[4];

#pragma pack(push, 1)
struct KVO_IDT_REGISTER {
    USHORT Limit;
    ULONG_PTR Base;
};
#pragma pack(pop)

inline VOID KvoStoreIdtRegister(KVO_IDT_REGISTER* Register)
{
    __asm__ __volatile__("sidt %0" : "=m"(*Register));
}

#define KVO_TRY __try {
#define KVO_EXCEPT                       \
    }                                    \
    __except (EXCEPTION_EXECUTE_HANDLER) \
    {
#define KVO_END_TRY }

// A UTF-16 literal of the kernel's character type (wchar_t, 16 bits wide on Windows).
#define KVO_WIDE_(s) L##s

#else

#include "platform/ntkernel/NtKernel.h"

typedef NTK_IDT_REGISTER KVO_IDT_REGISTER;

inline VOID KvoStoreIdtRegister(KVO_IDT_REGISTER* Register)
{
    NtkStoreIdtRegister(Register);
}

#define KVO_TRY NTK_TRY
#define KVO_EXCEPT NTK_EXCEPT
#define KVO_END_TRY NTK_END_TRY

// A UTF-16 literal of the stand-in kernel's character type (char16_t).
#define KVO_WIDE_(s) u##s

#endif

// KVO_WIDE(KVO_DEVICE_NAME) makes the protocol's names into the kernel's UTF-16 literals.
#define KVO_WIDE(s) KVO_WIDE_(s)
