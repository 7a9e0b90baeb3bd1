// Addresses for the fixtures that hold at both pointer widths. A user-space address below
// 2 GB fits as it is. A kernel address is written as its low 32 bits and sign-extended to the
// pointer's width: x86 kernels live at the top of the address space, so 0xc0000000 stands for
// 0xffffffffc0000000 on 64-bit Linux and for 0xc0000000 on 32-bit NT.
#pragma once

#include "platform/Win32.h"

constexpr DWORD_PTR KernelAddress(DWORD low32)
{
    return static_cast<DWORD_PTR>(static_cast<LONG_PTR>(static_cast<LONG>(low32)));
}
