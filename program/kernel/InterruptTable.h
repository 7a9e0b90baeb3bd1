// The interrupt descriptor table: the gates the helper copies from the kernel, decoded into
// one entry per vector with the driver whose image holds the handler. The owner rule
// OwningDriverName serves the service table too.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/Win32.h"
#include "program/kernel/KernelAccess.h"
#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/LocalPSAPI.h"
#include "shared/KvoProtocol.h"

#pragma pack(push, 1)
// The 8-byte x86 gate descriptor as the processor stores it, little-endian.
struct Interrupt_Gate {
    WORD OffsetLow;  // handler offset, bits 0-15
    WORD Selector;   // code segment of the handler; the TSS selector of a task gate
    BYTE GateReserved;
    BYTE Attributes;  // bits 0-2 kind (5 task, 6 interrupt, 7 trap), bit 3 32-bit, 5-6 DPL, 7 P
    WORD OffsetHigh;  // handler offset, bits 16-31
};
// The 16-byte x86-64 gate descriptor.
struct Interrupt_Gate64 {
    WORD OffsetLow;  // handler offset, bits 0-15
    WORD Selector;
    BYTE Ist;           // bits 0-2: interrupt stack table index
    BYTE Attributes;    // bits 0-3 kind (0xE interrupt, 0xF trap), 5-6 DPL, 7 present
    WORD OffsetMiddle;  // handler offset, bits 16-31
    DWORD OffsetHigh;   // handler offset, bits 32-63
    DWORD Reserved;
};
#pragma pack(pop)
static_assert(sizeof(Interrupt_Gate) == sizeof(KVO_GATE32), "the x86 gate is 8 bytes");
static_assert(sizeof(Interrupt_Gate64) == sizeof(KVO_GATE64), "the x86-64 gate is 16 bytes");

// Which gates a table holds: the 8-byte x86 ones or the 16-byte x86-64 ones.
enum class TGateForm { X86, X64 };
// The form the helper of this build answers with.
constexpr TGateForm NativeGateForm = sizeof(KVO_GATE) == 16 ? TGateForm::X64 : TGateForm::X86;

inline size_t GateBytes(TGateForm form)
{
    return form == TGateForm::X64 ? 16 : 8;
}

// One decoded gate.
struct TIDTEntry {
    int Vector = 0;                   // the gate's index in the table
    DWORD Gate[4] = {};               // the gate's bytes unchanged, as 32-bit words (an 8-byte
                                      // gate fills the first two)
    TGateForm Form = TGateForm::X86;  // how to read Gate
    AnsiString DriverName;            // the owner of the handler address, or empty
};

// The names of vectors 0 to 63; vector 64 and above have none.
extern const char* const VectorNames[64];

// Fields of the gate.
BYTE GateAttributes(const TIDTEntry& entry);
WORD GateSelector(const TIDTEntry& entry);
ULONGLONG HandlerOffset(const TIDTEntry& entry);

// "TaskG", "IntG16", "IntG32", "TrapG16", "TrapG32", "IntG64", "TrapG64" or "Reserved".
AnsiString GateTypeName(const TIDTEntry& entry);
// "SSSS:OOOOOOOO" (selector and offset; 16 offset digits for an x86-64 gate), or the selector
// alone for a task gate.
AnsiString GateHandlerText(const TIDTEntry& entry);
// "DPL=n P" or "DPL=n NP".
AnsiString GateAttributesText(const TIDTEntry& entry);
AnsiString VectorName(const TIDTEntry& entry);

// The full name of the first driver of the list whose image range holds address, both ends
// included; empty when none does.
AnsiString OwningDriverName(const std::vector<TDriverInfo>& drivers, DWORD_PTR address);

// The entries of an IOCTL_READ_IDT reply of byteCount bytes: one per whole gate (a trailing
// partial gate is dropped), appended to entries in vector order.
void DecodeIDT(const void* reply, size_t byteCount, TGateForm form,
               const std::vector<TDriverInfo>& drivers, std::vector<TIDTEntry>& entries);

// Fills entries from the helper when it is empty and the device is open; the driver list is
// made first, for the owner names. A failed request leaves entries empty. The request's error:
// ERROR_SUCCESS when entries hold the table, ERROR_INVALID_HANDLE without a device, else the
// helper's (ERROR_NOT_SUPPORTED where it cannot reach the table).
DWORD ReadIDT(HANDLE driverHandle, TLocalPSAPI& provider, std::vector<TDriverInfo>& drivers,
              std::vector<TIDTEntry>& entries, TKernelAccess& kernel = LocalKernelAccess());
