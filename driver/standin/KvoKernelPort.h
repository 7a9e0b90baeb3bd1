// The user-space stand-in kernel, for the driver's tests.
#pragma once

#include "platform/ntkernel/NtKernel.h"

typedef NTK_IDT_REGISTER KVO_IDT_REGISTER;

inline VOID KvoStoreIdtRegister(KVO_IDT_REGISTER* Register)
{
    NtkStoreIdtRegister(Register);
}

// A UTF-16 literal of the stand-in kernel's character type (char16_t).
#define KVO_WIDE_(s) u##s
