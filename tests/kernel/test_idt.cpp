// The interrupt table against recorded replies of the helper: gate decoding in both forms,
// vector names, the owner rule and the rows of the IDT page.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "platform/ui/ListView.h"
#include "program/app/InterruptTablePage.h"
#include "program/app/TreeImages.h"
#include "program/kernel/InterruptTable.h"
#include "platform/linux/ProcRoot.h"
#include "tests/support/KernelFixtures.h"
#include "tests/support/RecordedPSAPI.h"

namespace {

// An 8-byte x86 gate.
Interrupt_Gate Gate32(WORD selector, DWORD offset, BYTE attributes)
{
    // Value initialisation clears each byte not set below, so two gates made from the same
    // arguments compare equal byte for byte. The offset is stored in two halves: 0x80465A10
    // becomes OffsetLow 0x5A10 and OffsetHigh 0x8046.
    Interrupt_Gate gate{};
    gate.OffsetLow = static_cast<WORD>(offset & 0xFFFF);
    gate.Selector = selector;
    gate.Attributes = attributes;
    gate.OffsetHigh = static_cast<WORD>(offset >> 16);
    return gate;
}

// A 16-byte x86-64 gate.
Interrupt_Gate64 Gate64(WORD selector, ULONGLONG offset, BYTE attributes, BYTE ist = 0)
{
    Interrupt_Gate64 gate{};
    gate.OffsetLow = static_cast<WORD>(offset & 0xFFFF);
    gate.Selector = selector;
    gate.Ist = ist;
    gate.Attributes = attributes;
    // The long form splits the offset in three: 0xFFFFFFFF81A01230 gives 0x1230 in OffsetLow,
    // 0x81A0 here and 0xFFFFFFFF in OffsetHigh.
    gate.OffsetMiddle = static_cast<WORD>((offset >> 16) & 0xFFFF);
    gate.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return gate;
}

// Lays the gates out back to back by copying their memory, as a reply of the helper holds them.
// The gate type is deduced from the vector, so callers have to spell out
// std::vector<Interrupt_Gate> or std::vector<Interrupt_Gate64>.
template <class Gate>
std::vector<unsigned char> Bytes(const std::vector<Gate>& gates, size_t extraBytes = 0)
{
    std::vector<unsigned char> bytes(gates.size() * sizeof(Gate) + extraBytes, 0xCC);
    std::memcpy(bytes.data(), gates.data(), gates.size() * sizeof(Gate));
    return bytes;
}

// Sends one gate through DecodeIDT, so the tests look at an entry made the same way as in a whole
// table. No drivers are passed, so the entry has no owner. The default selector and offset are the
// "0008:80465A10" that the tests below expect; change them together.
TIDTEntry Entry32(BYTE attributes, WORD selector = 0x0008, DWORD offset = 0x80465A10)
{
    std::vector<TIDTEntry> entries;
    const auto bytes = Bytes(std::vector<Interrupt_Gate>{Gate32(selector, offset, attributes)});
    DecodeIDT(bytes.data(), bytes.size(), TGateForm::X86, {}, entries);
    return entries.at(0);
}

// The x86-64 counterpart of Entry32. The gate's Ist is 3 rather than 0, so a decoder that mixed
// that byte up with the attributes or the selector would show in the expected texts.
TIDTEntry Entry64(BYTE attributes, WORD selector = 0x0010, ULONGLONG offset = 0xFFFFFFFF81A01230ull)
{
    std::vector<TIDTEntry> entries;
    const auto bytes =
        Bytes(std::vector<Interrupt_Gate64>{Gate64(selector, offset, attributes, 3)});
    DecodeIDT(bytes.data(), bytes.size(), TGateForm::X64, {}, entries);
    return entries.at(0);
}

TDriverInfo Driver(const char* name, DWORD_PTR base, DWORD_PTR size)
{
    TDriverInfo driver;
    driver.HasName = true;
    driver.Name = name;
    driver.FullName = AnsiString("\\SystemRoot\\System32\\") + name;
    driver.ImageBase = base;
    driver.ImageSize = size;
    return driver;
}

// Answers the helper's requests from a recorded reply and counts them.
class TRecordedIDT : public TKernelAccess {
public:
    bool Succeeds = true;
    DWORD Error = ERROR_NOT_SUPPORTED;  // what a failed request leaves as the last error
    // Handed over whole by a request that succeeds; its size becomes the returned byte count.
    std::vector<unsigned char> Reply;
    int Requests = 0;
    DWORD LastCode = 0;
    DWORD LastOutputBytes = 0;

    // Counts the request before deciding its outcome, so failed requests are counted too. The
    // handle and the input are ignored, which is why a made-up device handle will do.
    bool DeviceRequest(HANDLE, DWORD code, void*, DWORD, void* output, DWORD outputBytes,
                       DWORD& bytesReturned) override
    {
        ++Requests;
        LastCode = code;
        LastOutputBytes = outputBytes;
        bytesReturned = 0;
        // A reply larger than the caller's buffer fails as a whole instead of being cut short;
        // this check also keeps the copy below within the buffer.
        if (!Succeeds || Reply.size() > outputBytes) {
            SetLastError(Error);
            return false;
        }
        std::memcpy(output, Reply.data(), Reply.size());
        bytesReturned = static_cast<DWORD>(Reply.size());
        return true;
    }
    NTSTATUS QueryProcessHandles(DWORD, void*, ULONG, ULONG*) override
    {
        return STATUS_INVALID_INFO_CLASS;
    }
};

// Nothing is opened here: the value only has to differ from INVALID_HANDLE_VALUE, so that ReadIDT
// goes on to make its request. It must never reach a real device call or CloseHandle.
HANDLE OpenDevice()
{
    return reinterpret_cast<HANDLE>(0x1234);
}

}  // namespace

TEST(InterruptTable, WholeGatesBecomeRowsAndAPartialGateIsDropped)
{
    struct Case {
        TGateForm Form;
        size_t Bytes;
        size_t Rows;
    };
    // An x86 gate takes 8 bytes and an x86-64 gate 16. So 2052 bytes are 256 short gates with 4
    // bytes left over, 7 bytes hold no gate at all, and 2056 bytes are 128 long gates with half a
    // gate left over.
    const Case cases[] = {
        {TGateForm::X86, 2048, 256}, {TGateForm::X86, 2052, 256}, {TGateForm::X86, 7, 0},
        {TGateForm::X64, 4096, 256}, {TGateForm::X64, 4100, 256}, {TGateForm::X64, 2056, 128},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> reply(c.Bytes, 0);
        std::vector<TIDTEntry> entries;
        DecodeIDT(reply.data(), reply.size(), c.Form, {}, entries);
        ASSERT_EQ(entries.size(), c.Rows) << c.Bytes << " bytes";
        // The vector is not stored in a gate; it is the gate's position in the reply.
        for (size_t i = 0; i < entries.size(); ++i) ASSERT_EQ(entries[i].Vector, int(i));
    }
}

TEST(InterruptTable, CaptionsAreTwoHexDigitsAndMoreWhenNeeded)
{
    // 0x101 gates of 8 bytes give the vectors 0x00 to 0x100, one more than two hex digits can
    // show.
    const std::vector<unsigned char> reply(0x101 * 8, 0);
    std::vector<TIDTEntry> entries;
    DecodeIDT(reply.data(), reply.size(), TGateForm::X86, {}, entries);
    EXPECT_EQ(IDTRow(entries[0x00]).Caption, "00");
    EXPECT_EQ(IDTRow(entries[0x0A]).Caption, "0A");
    EXPECT_EQ(IDTRow(entries[0xFF]).Caption, "FF");
    EXPECT_EQ(IDTRow(entries[0x100]).Caption, "100");
}

TEST(InterruptTable, X86AttributesGiveTypeHandlerAndPrivilege)
{
    struct Case {
        BYTE Attributes;
        const char* Type;
        const char* Handler;
        const char* AttributesText;
    };
    // Bit 7 of the attributes is the present flag, bits 5 and 6 are the privilege level and the
    // low bits are the type. 0xEE is 1110 1110 in binary: present, DPL 3, type 0xE, a 32-bit
    // interrupt gate. 0xC7 is 1100 0111: present, DPL 2, type 7, a 16-bit trap gate. Clearing bit
    // 7 of 0x8E gives 0x0E, the same gate marked NP.
    const Case cases[] = {
        {0x8E, "IntG32", "0008:80465A10", "DPL=0 P"},
        {0xEE, "IntG32", "0008:80465A10", "DPL=3 P"},
        {0x85, "TaskG", "0008", "DPL=0 P"},
        {0x8D, "TaskG", "0008", "DPL=0 P"},  // the size bit means nothing to a task gate
        {0x0E, "IntG32", "0008:80465A10", "DPL=0 NP"},
        {0x8C, "Reserved", "0008:80465A10", "DPL=0 P"},
        {0x80, "Reserved", "0008:80465A10", "DPL=0 P"},
        {0x86, "IntG16", "0008:80465A10", "DPL=0 P"},
        {0x8F, "TrapG32", "0008:80465A10", "DPL=0 P"},
        {0xC7, "TrapG16", "0008:80465A10", "DPL=2 P"},
        {0xAE, "IntG32", "0008:80465A10", "DPL=1 P"},
    };
    for (const Case& c : cases) {
        const TIDTEntry entry = Entry32(c.Attributes);
        EXPECT_EQ(GateTypeName(entry), c.Type) << std::hex << int(c.Attributes);
        EXPECT_EQ(GateHandlerText(entry), c.Handler) << std::hex << int(c.Attributes);
        EXPECT_EQ(GateAttributesText(entry), c.AttributesText) << std::hex << int(c.Attributes);
    }
    // A task gate's handler is its TSS selector, four digits.
    EXPECT_EQ(GateHandlerText(Entry32(0x85, 0x0058, 0)), "0058");
}

TEST(InterruptTable, X64GatesUseTheLongModeKindsAndSixteenOffsetDigits)
{
    struct Case {
        BYTE Attributes;
        const char* Type;
        const char* AttributesText;
    };
    // Long mode leaves only types 0xE and 0xF. 0x85 and 0x86, a task gate and a 16-bit interrupt
    // gate in the x86 form, are therefore Reserved here, so the decoder must remember which form
    // an entry came from.
    const Case cases[] = {
        {0x8E, "IntG64", "DPL=0 P"},   {0xEE, "IntG64", "DPL=3 P"},   {0x8F, "TrapG64", "DPL=0 P"},
        {0x0E, "IntG64", "DPL=0 NP"},  {0x85, "Reserved", "DPL=0 P"}, {0x86, "Reserved", "DPL=0 P"},
        {0x8C, "Reserved", "DPL=0 P"},
    };
    for (const Case& c : cases) {
        const TIDTEntry entry = Entry64(c.Attributes);
        EXPECT_EQ(GateTypeName(entry), c.Type) << std::hex << int(c.Attributes);
        EXPECT_EQ(GateAttributesText(entry), c.AttributesText) << std::hex << int(c.Attributes);
        // The handler is written in full for reserved types as well; only the x86 task gate
        // shortens it to the selector.
        EXPECT_EQ(GateHandlerText(entry), "0010:FFFFFFFF81A01230");
    }
    // Bit 31 of this offset is set while its upper half is zero. Joining the parts with sign
    // extension would give FFFFFFFFDEADBEEF, and printing without padding would lose the leading
    // zeros.
    const TIDTEntry entry = Entry64(0x8E, 0x0010, 0x00000000DEADBEEFull);
    EXPECT_EQ(HandlerOffset(entry), 0xDEADBEEFull);
    EXPECT_EQ(GateHandlerText(entry), "0010:00000000DEADBEEF");
}

TEST(InterruptTable, GateBytesAreKeptUnchanged)
{
    const Interrupt_Gate gate = Gate32(0x0008, 0x80465A10, 0x8E);
    // Relies on Entry32's default selector and offset being the ones given to Gate32 above.
    const TIDTEntry entry = Entry32(0x8E);
    // The entry keeps the raw gate, and the accessors checked below give back the values that went
    // into it.
    EXPECT_EQ(std::memcmp(entry.Gate, &gate, sizeof gate), 0);
    EXPECT_EQ(GateSelector(entry), 0x0008);
    EXPECT_EQ(GateAttributes(entry), 0x8E);
    EXPECT_EQ(HandlerOffset(entry), 0x80465A10u);
}

TEST(InterruptTable, VectorNames)
{
    struct Case {
        int Vector;
        const char* Name;
    };
    // The cases sit on the edges of the ranges: 0x1F is the last reserved vector and 0x20 has no
    // name. From 0x30 to 0x3F the IRQ number is the vector less 0x30, so 0x39 is IRQ9 and 0x3F is
    // IRQ15; 0x40 is past the end.
    const Case cases[] = {
        {0x00, "Divide error"},
        {0x02, "NMI Interrupt"},
        {0x0E, "Page fault"},
        {0x09, "Intel Reserved"},
        {0x13, "Streaming SIMD Extensions"},
        {0x14, "Intel Reserved"},
        {0x1F, "Intel Reserved"},
        {0x20, ""},
        {0x21, "MS-DOS Int 21 Trap"},
        {0x29, ""},
        {0x2A, "Current Tick Count Service"},
        {0x2B, "Direct Thread Switch Service"},
        {0x2C, "Direct Thread Switch Service"},
        {0x2D, "Debug Service"},
        {0x2E, "Excecute System Service"},
        {0x2F, ""},
        {0x30, "IRQ0"},
        {0x39, "IRQ9"},
        {0x3F, "IRQ15"},
        {0x40, ""},
        {0xFF, ""},
    };
    for (const Case& c : cases) {
        TIDTEntry entry;
        // No gate is filled in: the number alone is enough to find the name.
        entry.Vector = c.Vector;
        EXPECT_EQ(VectorName(entry), c.Name) << std::hex << c.Vector;
    }
}

TEST(InterruptTable, OwnerByInclusiveRangeInListOrder)
{
    // Listed by name: "aaa" comes first although its range follows "zzz"'s.
    const std::vector<TDriverInfo> drivers = {
        Driver("aaa.sys", 0x80400000, 0x1000), Driver("hal.dll", 0x80010000, 0x2000),
        Driver("zzz.sys", 0x803FF000, 0x1000),  // ends where aaa.sys begins
    };
    struct Case {
        DWORD_PTR Address;
        const char* Owner;
    };
    // A driver owns the addresses from its base up to base plus size, both included: hal.dll
    // reaches 0x80010000 + 0x2000 = 0x80012000, and 0x80012001 is nobody's. 0x80400000 lies in two
    // ranges and goes to aaa.sys, the earlier of the two in the list.
    const Case cases[] = {
        {0x80010000, "\\SystemRoot\\System32\\hal.dll"},  // the base
        {0x80011234, "\\SystemRoot\\System32\\hal.dll"},
        {0x80012000, "\\SystemRoot\\System32\\hal.dll"},  // the end is included
        {0x80012001, ""},
        {0x803FF800, "\\SystemRoot\\System32\\zzz.sys"},
        {0x80400000, "\\SystemRoot\\System32\\aaa.sys"},  // end of one, base of the next
        {0x80401000, "\\SystemRoot\\System32\\aaa.sys"},
        {0x00000010, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OwningDriverName(drivers, c.Address), c.Owner) << std::hex << c.Address;
    // With no drivers known, the owner is an empty name and not an error.
    EXPECT_EQ(OwningDriverName({}, 0x80010000), "");
}

TEST(InterruptTable, DecodedEntriesCarryTheirOwner)
{
    const std::vector<TDriverInfo> drivers = {Driver("ntoskrnl.exe", 0x80400000, 0x100000)};
    const auto bytes = Bytes(std::vector<Interrupt_Gate>{Gate32(0x0008, 0x80465A10, 0x8E),
                                                         Gate32(0x0008, 0xBFF00000, 0x8E),
                                                         Gate32(0x0058, 0, 0x85)});
    std::vector<TIDTEntry> entries;
    // DecodeIDT looks the owners up itself. The image spans 0x80400000 to 0x80500000, so the first
    // handler, 0x80465A10, lies inside it and the second, 0xBFF00000, far above it.
    DecodeIDT(bytes.data(), bytes.size(), TGateForm::X86, drivers, entries);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].DriverName, "\\SystemRoot\\System32\\ntoskrnl.exe");
    EXPECT_EQ(entries[1].DriverName, "");
    EXPECT_EQ(entries[2].DriverName, "");  // a task gate's zero offset lies in no image

    const TTableRow row = IDTRow(entries[0]);
    EXPECT_EQ(row.Caption, "00");
    // The order here is the column order of the page after the caption: vector name, handler, gate
    // type, attributes, owner.
    EXPECT_EQ(row.SubItems,
              (std::vector<AnsiString>{"Divide error", "0008:80465A10", "IntG32", "DPL=0 P",
                                       "\\SystemRoot\\System32\\ntoskrnl.exe"}));
    EXPECT_EQ(row.ImageIndex, tiNone);
}

TEST(InterruptTable, ReadAsksOnceAndKeepsTheTable)
{
    const std::vector<TDriverInfo> driversRead = {Driver("vmlinux", 0x1000, 0x1000)};
    std::vector<TDriverInfo> drivers = driversRead;  // made already: no provider call
    TLocalPSAPI provider;
    TRecordedIDT kernel;
    // The gate size follows the form this build reads natively, so the test holds for both. In the
    // 16-byte form the reply is 256 * 16 + 4 = 4100 bytes, and the last 4 are dropped as a partial
    // gate.
    const size_t gate = GateBytes(NativeGateForm);
    kernel.Reply.assign(256 * gate + 4, 0);

    std::vector<TIDTEntry> entries;
    ReadIDT(OpenDevice(), provider, drivers, entries, kernel);
    EXPECT_EQ(kernel.Requests, 1);
    EXPECT_EQ(kernel.LastCode, IOCTL_READ_IDT);
    // The buffer offered is far larger than a full table of either form, 2048 or 4096 bytes, so a
    // reply with extra bytes still fits.
    EXPECT_EQ(kernel.LastOutputBytes, 65536u);
    EXPECT_EQ(entries.size(), 256u);

    // The caller's vector serves as the cache: ReadIDT asks the helper only while it is empty.
    ReadIDT(OpenDevice(), provider, drivers, entries, kernel);
    EXPECT_EQ(kernel.Requests, 1) << "a filled table is not read again";
}

TEST(InterruptTable, NoDeviceOrAFailedRequestLeavesTheTableEmpty)
{
    std::vector<TDriverInfo> drivers = {Driver("vmlinux", 0x1000, 0x1000)};
    TLocalPSAPI provider;
    TRecordedIDT kernel;
    kernel.Reply.assign(4096, 0);
    std::vector<TIDTEntry> entries;

    // The recorded reply would succeed here, so the count of zero shows that the handle is checked
    // before any request is made.
    ReadIDT(INVALID_HANDLE_VALUE, provider, drivers, entries, kernel);
    EXPECT_EQ(kernel.Requests, 0);
    EXPECT_TRUE(entries.empty());

    // After a failure the entries must stay empty, since that is what makes the next call ask
    // again. A partly filled table would be taken for a finished one.
    kernel.Succeeds = false;
    ReadIDT(OpenDevice(), provider, drivers, entries, kernel);
    EXPECT_TRUE(entries.empty());
    kernel.Succeeds = true;
    ReadIDT(OpenDevice(), provider, drivers, entries, kernel);
    // 4096 bytes are 256 gates in the 16-byte form and 512 in the 8-byte form.
    EXPECT_EQ(entries.size(), 4096 / GateBytes(NativeGateForm)) << "tried again next time";
}

TEST(InterruptTable, PageRowsGoToTheList)
{
    std::vector<TDriverInfo> drivers = {Driver("vmlinux", 0x1000, 0x1000)};
    TLocalPSAPI provider;
    TRecordedIDT kernel;
    kernel.Reply.assign(3 * GateBytes(NativeGateForm), 0);
    std::vector<TIDTEntry> entries;
    TListView list(nullptr);

    // Reads the table into entries, then makes the list's rows from them, one for each gate.
    FillIDTPage(&list, OpenDevice(), provider, drivers, entries, kernel);
    ASSERT_EQ(list.Items().Count(), 3);
    // The third gate is vector 2, hence the NMI name. Its bytes are all zero: type 0 is Reserved,
    // and the clear present bit gives NP with DPL 0.
    TListItem* item = list.Items()[2];
    EXPECT_EQ(item->Caption(), "02");
    ASSERT_EQ(item->SubItems().Count(), 5);
    EXPECT_EQ(item->SubItems().Get(0), "NMI Interrupt");
    EXPECT_EQ(item->SubItems().Get(2), "Reserved");
    EXPECT_EQ(item->SubItems().Get(3), "DPL=0 NP");
    EXPECT_EQ(item->ImageIndex(), tiNone);
    // Rows of this page carry no object, so code handling a selected item has to expect a null
    // Data here.
    EXPECT_EQ(item->Data(), nullptr);
}

// A table that cannot be read leaves one row on the page, saying why: no /proc/kcore, a kernel
// that hides the table's symbol (the core is there), a refusal, or no helper.
TEST(InterruptTable, AnEmptyPageSaysWhy)
{
    // Takes the place of /proc for this test. Only the presence of kcore in it matters, so an
    // empty file is enough.
    TTempFolder proc;
    struct Case {
        bool Core;
        DWORD Error;
        HANDLE Device;
        const char* Notice;
    };
    // The order matters: the folder is shared by the cases and kcore stays once written, so the
    // case without it has to come first. In the last case no request is made, so its Error value
    // is never set; the notice follows from the handle alone.
    const Case cases[] = {
        {false, ERROR_NOT_SUPPORTED, OpenDevice(),
         "<the kernel offers no /proc/kcore to read the interrupt table from>"},
        {true, ERROR_NOT_SUPPORTED, OpenDevice(),
         "<the kernel does not say where its interrupt table is (no idt_table in "
         "/proc/kallsyms)>"},
        {true, ERROR_ACCESS_DENIED, OpenDevice(),
         "<the kernel did not let the helper read the interrupt table>"},
        {true, ERROR_SUCCESS, INVALID_HANDLE_VALUE, "<the helper does not run>"},
    };
    for (const Case& c : cases) {
        if (c.Core) WriteText(proc / "kcore", "");
        vlinux::SetProcRoot(proc.Path());
        std::vector<TDriverInfo> drivers = {Driver("vmlinux", 0x1000, 0x1000)};
        TLocalPSAPI provider;
        TRecordedIDT kernel;
        kernel.Succeeds = false;
        kernel.Error = c.Error;
        std::vector<TIDTEntry> entries;
        TListView list(nullptr);
        FillIDTPage(&list, c.Device, provider, drivers, entries, kernel);
        // The proc root is shared by the whole process, so it is put back before the checks. A
        // failing ASSERT_EQ leaves the test at once, and later tests would then read from the
        // temporary folder.
        vlinux::SetProcRoot("/proc");
        // The notice exists only as a list row. The entries stay empty, so showing the page again
        // tries the read again.
        EXPECT_TRUE(entries.empty());
        ASSERT_EQ(list.Items().Count(), 1) << c.Notice;
        EXPECT_EQ(list.Items()[0]->Caption(), "");
        EXPECT_EQ(list.Items()[0]->SubItems().Get(0), c.Notice);
        EXPECT_EQ(list.Items()[0]->ImageIndex(), tiNone);
        EXPECT_EQ(list.Items()[0]->Data(), nullptr);
    }
}

TEST(InterruptTable, TheDriverListIsMadeFirstForTheOwnerNames)
{
    TRecordedPSAPI provider;
    provider.AddDriver(0x80400000, "ntoskrnl.exe", "/boot/ntoskrnl.exe");
    TRecordedDriver& hal = provider.AddDriver(0x80010000, "hal.dll", "/boot/hal.dll");
    hal.KernelSizeKnown = true;
    hal.KernelSize = 0x2000;
    // Drivers[0] is ntoskrnl.exe, the first one added. With these sizes hal.dll covers 0x80010000
    // to 0x80012000 and the kernel 0x80400000 to 0x80500000, so each handler below falls into one
    // image.
    provider.Drivers[0].KernelSizeKnown = true;
    provider.Drivers[0].KernelSize = 0x100000;

    TRecordedIDT kernel;
    // ReadIDT is not told a gate form and decodes in the native one, so the reply has to be built
    // in that form.
    if (NativeGateForm == TGateForm::X64)
        kernel.Reply = Bytes(std::vector<Interrupt_Gate64>{Gate64(0x10, 0x80011000, 0x8E),
                                                           Gate64(0x10, 0x80465A10, 0x8E)});
    else
        kernel.Reply = Bytes(std::vector<Interrupt_Gate>{Gate32(0x08, 0x80011000, 0x8E),
                                                         Gate32(0x08, 0x80465A10, 0x8E)});
    // Starts empty, unlike in the tests above, so ReadIDT has to fill it from the provider before
    // it decodes; otherwise both owners would be blank.
    std::vector<TDriverInfo> drivers;
    std::vector<TIDTEntry> entries;
    ReadIDT(OpenDevice(), provider, drivers, entries, kernel);
    // The list made on the way is left with the caller, who can pass it on to later reads.
    ASSERT_EQ(drivers.size(), 2u);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].DriverName, "/boot/hal.dll");
    EXPECT_EQ(entries[1].DriverName, "/boot/ntoskrnl.exe");
}
