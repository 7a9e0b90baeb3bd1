// The NT kernel itself, for Kvo.sys.
#pragma once

// The kernel headers define these two themselves, after the compiler's intrinsics header has
// already declared them in another form: keep the intrinsics' forms out.
#define __INTRINSIC_DEFINED_InterlockedBitTestAndSet
#define __INTRINSIC_DEFINED_InterlockedBitTestAndReset
#include <ntifs.h>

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

// A UTF-16 literal of the kernel's character type (wchar_t, 16 bits wide on Windows).
#define KVO_WIDE_(s) L##s
