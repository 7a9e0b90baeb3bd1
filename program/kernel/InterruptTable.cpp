/*
 * Asks the helper's device for the interrupt table and turns the raw reply into entries that can
 * be shown as text. ReadIDT makes the driver list, fetches the gates and hands them to DecodeIDT,
 * which copies each gate unchanged and looks up its owner by handler address. The type, handler
 * and attribute texts are worked out later from those stored bytes, with Form deciding how they
 * are read. An entry whose Form does not match its bytes would therefore be misread by the
 * accessors.
 */
#include "program/kernel/InterruptTable.h"

#include <algorithm>
#include <cstring>

#include "platform/rtl/BusyScope.h"
#include "platform/rtl/FormatText.h"
#include "program/sysinfo/SafePtr.h"
#include "program/sysinfo/Snapshots.h"

// The position is the vector number, so an inserted or removed line shifts the names after it. Too
// few names would still compile and leave null pointers at the end.
const char* const VectorNames[64] = {
    "Divide error",               // 0x00
    "Debug",                      // 0x01
    "NMI Interrupt",              // 0x02
    "Breakpoint",                 // 0x03
    "Overflow",                   // 0x04
    "BOUND Range Exceeded",       // 0x05
    "Invalid Opcode",             // 0x06
    "No Math Coprocessor",        // 0x07
    "Double Fault",               // 0x08
    "Intel Reserved",             // 0x09
    "Invalid TSS",                // 0x0A
    "Segment Not Present",        // 0x0B
    "Stack-Segment Fault",        // 0x0C
    "General Protection",         // 0x0D
    "Page fault",                 // 0x0E
    "Intel Reserved",             // 0x0F
    "Math Fault",                 // 0x10
    "Alignment Check",            // 0x11
    "Machine Check",              // 0x12
    "Streaming SIMD Extensions",  // 0x13
    "Intel Reserved",
    "Intel Reserved",
    "Intel Reserved",
    "Intel Reserved",  // 0x14-0x17
    "Intel Reserved",
    "Intel Reserved",
    "Intel Reserved",
    "Intel Reserved",  // 0x18-0x1B
    "Intel Reserved",
    "Intel Reserved",
    "Intel Reserved",
    "Intel Reserved",      // 0x1C-0x1F
    "",                    // 0x20
    "MS-DOS Int 21 Trap",  // 0x21
    "",
    "",
    "",
    "",
    "",
    "",
    "",
    "",                              // 0x22-0x29
    "Current Tick Count Service",    // 0x2A
    "Direct Thread Switch Service",  // 0x2B
    "Direct Thread Switch Service",  // 0x2C
    "Debug Service",                 // 0x2D
    "Excecute System Service",       // 0x2E
    "",                              // 0x2F
    "IRQ0",
    "IRQ1",
    "IRQ2",
    "IRQ3",
    "IRQ4",
    "IRQ5",
    "IRQ6",
    "IRQ7",  // 0x30-0x37
    "IRQ8",
    "IRQ9",
    "IRQ10",
    "IRQ11",
    "IRQ12",
    "IRQ13",
    "IRQ14",
    "IRQ15",  // 0x38-0x3F
};

namespace {

// Gate kinds of the x86 attribute bits 0-2, and of the x86-64 bits 0-3.
constexpr BYTE TaskGate = 5;
constexpr BYTE InterruptGate = 6;
constexpr BYTE TrapGate = 7;
// Separate from the kind on x86: 0x0E is kind 6 with this bit set, a 32-bit interrupt gate, and
// 0x06 is the 16-bit one.
constexpr BYTE SizeBit = 0x08;
constexpr BYTE InterruptGate64 = 0x0E;
constexpr BYTE TrapGate64 = 0x0F;

// The form is tested first because x86-64 has no task gates: there a kind of 0x0D also ends in the
// bits of 5, yet is reserved.
bool IsTaskGate(const TIDTEntry& entry)
{
    return entry.Form == TGateForm::X86 && (GateAttributes(entry) & 0x07) == TaskGate;
}

}  // namespace

// Word 0 holds bytes 0-3 (offset low, selector), word 1 bytes 4-7 (reserved or IST,
// attributes, offset bits 16-31), word 2 the x86-64 offset bits 32-63.
BYTE GateAttributes(const TIDTEntry& entry)
{
    return static_cast<BYTE>(entry.Gate[1] >> 8);
}

WORD GateSelector(const TIDTEntry& entry)
{
    return static_cast<WORD>(entry.Gate[0] >> 16);
}

// The masks keep the selector, attributes and reserved or IST bits out of the address. With words
// 0x00081234 and 0x80408E00 the x86 result is 0x80401234; an x86-64 gate whose word 2 is
// 0xFFFFF800 gives 0xFFFFF80080401234.
ULONGLONG HandlerOffset(const TIDTEntry& entry)
{
    const ULONGLONG low = (entry.Gate[1] & 0xFFFF0000u) | (entry.Gate[0] & 0xFFFFu);
    if (entry.Form == TGateForm::X86) return low;
    return (ULONGLONG(entry.Gate[2]) << 32) | low;
}

// Attributes 0x8E read as IntG32 in an x86 gate (kind 6, size bit set) and as IntG64 in an x86-64
// gate (kind 0x0E), so the form has to be settled before the bits are.
AnsiString GateTypeName(const TIDTEntry& entry)
{
    const BYTE attributes = GateAttributes(entry);
    if (entry.Form == TGateForm::X64) {
        switch (attributes & 0x0F) {
            case InterruptGate64:
                return "IntG64";
            case TrapGate64:
                return "TrapG64";
            default:
                return "Reserved";
        }
    }
    const bool wide = (attributes & SizeBit) != 0;
    switch (attributes & 0x07) {
        case TaskGate:
            return "TaskG";
        case InterruptGate:
            return wide ? "IntG32" : "IntG16";
        case TrapGate:
            return wide ? "TrapG32" : "TrapG16";
        default:
            return "Reserved";
    }
}

AnsiString GateHandlerText(const TIDTEntry& entry)
{
    const unsigned selector = GateSelector(entry);
    if (entry.Form == TGateForm::X64)
        return FormatText("%04X:%016llX", selector,
                          static_cast<unsigned long long>(HandlerOffset(entry)));
    // The processor takes the entry point of a task gate from the TSS, so the offset fields mean
    // nothing here.
    if (IsTaskGate(entry)) return FormatText("%04X", selector);
    return FormatText("%04X:%08X", selector, static_cast<unsigned>(HandlerOffset(entry)));
}

// For 0xEE the shift gives 7 and the mask leaves 3, so the text is "DPL=3 P"; 0x8E gives "DPL=0
// P".
AnsiString GateAttributesText(const TIDTEntry& entry)
{
    const BYTE attributes = GateAttributes(entry);
    return FormatText("DPL=%d %s", (attributes >> 5) & 0x03, (attributes & 0x80) ? "P" : "NP");
}

AnsiString VectorName(const TIDTEntry& entry)
{
    // Vector is signed, so both ends are checked before it is used as an index.
    if (entry.Vector < 0 || entry.Vector >= 64) return AnsiString();
    return VectorNames[entry.Vector];
}

// A driver at 0x80400000 of size 0x1000 matches 0x80400000 through 0x80401000. Where two images
// touch, the shared address goes to the one earlier in the list, so the list's order matters.
AnsiString OwningDriverName(const std::vector<TDriverInfo>& drivers, DWORD_PTR address)
{
    for (const TDriverInfo& driver : drivers) {
        const DWORD_PTR end = driver.ImageBase + driver.ImageSize;  // wraps as the address does
        if (driver.ImageBase <= address && end >= address) return driver.FullName;
    }
    return AnsiString();
}

void DecodeIDT(const void* reply, size_t byteCount, TGateForm form,
               const std::vector<TDriverInfo>& drivers, std::vector<TIDTEntry>& entries)
{
    const size_t gateBytes = GateBytes(form);
    // Whole division: 2050 bytes of x86 gates give 256 entries, and the last 2 bytes are not read.
    const size_t gates = byteCount / gateBytes;
    const unsigned char* bytes = static_cast<const unsigned char*>(reply);
    entries.reserve(entries.size() + gates);
    for (size_t i = 0; i < gates; ++i) {
        TIDTEntry entry;
        // Counted from 0 in each call, whatever entries held before, so a second table appended to
        // the same list repeats the numbers.
        entry.Vector = static_cast<int>(i);
        entry.Form = form;
        // At most 16 bytes, the size of Gate; an 8-byte gate leaves the last two words zero.
        std::memcpy(entry.Gate, bytes + i * gateBytes, gateBytes);
        entry.DriverName = OwningDriverName(drivers, static_cast<DWORD_PTR>(HandlerOffset(entry)));
        entries.push_back(std::move(entry));
    }
}

DWORD ReadIDT(HANDLE driverHandle, TLocalPSAPI& provider, std::vector<TDriverInfo>& drivers,
              std::vector<TIDTEntry>& entries, TKernelAccess& kernel)
{
    // A filled list is kept as it is, so a caller that wants a fresh table has to clear entries
    // first.
    if (!entries.empty()) return ERROR_SUCCESS;
    if (driverHandle == INVALID_HANDLE_VALUE) return ERROR_INVALID_HANDLE;
    TBusyScope busy;
    EnsureDrivers(provider, drivers);

    // Room for the largest table a 16-bit limit describes.
    JTVSafePtr<KVO_GATE> gates(new KVO_GATE[KVO_IDT_MAX_GATES]);
    const DWORD room = static_cast<DWORD>(KVO_IDT_MAX_GATES * sizeof(KVO_GATE));
    DWORD returned = 0;
    if (!kernel.DeviceRequest(driverHandle, IOCTL_READ_IDT, nullptr, 0, gates.Get(), room,
                              returned)) {
        // Read before any other call can replace it. A failure that set no error code becomes
        // ERROR_GEN_FAILURE, since ERROR_SUCCESS would tell the caller that the table was read.
        const DWORD error = GetLastError();
        return error != ERROR_SUCCESS ? error : ERROR_GEN_FAILURE;
    }
    // The reported size is capped at the buffer's, so decoding stays inside it.
    DecodeIDT(gates.Get(), std::min<DWORD>(returned, room), NativeGateForm, drivers, entries);
    return ERROR_SUCCESS;
}
