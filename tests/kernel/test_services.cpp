// The service table against recorded replies of the helper: decoding, the name lists of each
// system, the rows of the page and the failures that leave it empty.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/ui/ListView.h"
#include "shared/LinuxServiceNames.h"
#include "program/kernel/ServiceNames.h"
#include "program/app/ServiceTablePage.h"
#include "program/app/TreeImages.h"
#include "program/kernel/ServiceTable.h"
#include "shared/KvoProtocol.h"
#include "tests/support/RecordedPSAPI.h"

namespace {

// Checks the service table code without a device: TRecordedServices takes the place of the kernel
// access, hands out a recorded count and then a recorded table, and logs the code and output size
// of each request. Record and TableReply build the reply bytes, which DecodeServiceTable or
// ReadServiceTable turn into descriptors. The tests then compare the descriptors, the row texts
// and the list items. Drivers and entries belong to the caller and carry state between reads:
// filled entries stop a further read, and the driver ranges decide the owner name of each handler.
TDriverInfo Driver(const char* name, DWORD_PTR base, DWORD_PTR size)
{
    TDriverInfo driver;
    driver.HasName = true;
    driver.Name = name;
    // Both names are equal here, so these entries cannot show which one becomes the owner. The
    // last test does, with a driver whose path differs from its name.
    driver.FullName = name;
    driver.ImageBase = base;
    driver.ImageSize = size;
    return driver;
}

// The reply of IOCTL_READ_SERVICE_TABLE: the addresses, then one argument byte per service.
template <class Address>
std::vector<unsigned char> TableReply(const std::vector<Address>& handlers,
                                      const std::vector<unsigned char>& argumentBytes)
{
    // The width of Address sets where the argument bytes begin: three uint32_t handlers put them
    // at offset 12, two uint64_t handlers at offset 16.
    std::vector<unsigned char> reply(handlers.size() * sizeof(Address));
    std::memcpy(reply.data(), handlers.data(), reply.size());
    reply.insert(reply.end(), argumentBytes.begin(), argumentBytes.end());
    return reply;
}

// The helper with a recorded count and table, each request able to fail.
class TRecordedServices : public TKernelAccess {
public:
    uint32_t Count = 0;
    DWORD CountBytes = 4;  // what the count reply says it wrote
    std::vector<unsigned char> Table;
    bool CountSucceeds = true;
    bool TableSucceeds = true;
    // Codes and OutputBytes run in parallel, one element per request in order of arrival. Nothing
    // clears them, so a test that reads several times sees the sum.
    std::vector<DWORD> Codes;
    std::vector<DWORD> OutputBytes;

    bool DeviceRequest(HANDLE, DWORD code, void*, DWORD, void* output, DWORD outputBytes,
                       DWORD& bytesReturned) override
    {
        Codes.push_back(code);
        OutputBytes.push_back(outputBytes);
        bytesReturned = 0;
        if (code == IOCTL_GET_SERVICE_COUNT) {
            if (!CountSucceeds || outputBytes < 4) {
                SetLastError(ERROR_ACCESS_DENIED);
                return false;
            }
            std::memcpy(output, &Count, 4);
            bytesReturned = CountBytes;
            return true;
        }
        if (code == IOCTL_READ_SERVICE_TABLE) {
            if (!TableSucceeds || outputBytes < Table.size()) return false;
            std::memcpy(output, Table.data(), Table.size());
            bytesReturned = static_cast<DWORD>(Table.size());
            return true;
        }
        return false;
    }
    NTSTATUS QueryProcessHandles(DWORD, void*, ULONG, ULONG*) override
    {
        return STATUS_INVALID_INFO_CLASS;
    }

    // A table of count services of this build's width, service i at base + 0x10 * i taking
    // (i % 16) * 4 argument bytes.
    void Record(uint32_t count, DWORD_PTR base)
    {
        std::vector<KVO_ADDRESS> handlers;
        std::vector<unsigned char> argumentBytes;
        for (uint32_t i = 0; i < count; ++i) {
            handlers.push_back(static_cast<KVO_ADDRESS>(base + 0x10 * i));
            // The remainder keeps the value between 0 and 60, well within a byte. Service 247
            // gives 247 % 16 = 7, so 28 bytes.
            argumentBytes.push_back(static_cast<unsigned char>((i % 16) * 4));
        }
        // Count and Table are set together so that they agree. The test of an oversized count sets
        // Count alone.
        Count = count;
        Table = TableReply(handlers, argumentBytes);
    }
};

HANDLE OpenDevice()
{
    return reinterpret_cast<HANDLE>(0x1234);
}

}  // namespace

TEST(ServiceTable, ListsHoldEveryNameInNumberOrder)
{
    // The counts fix the limits probed below: 211 is 0xD3, so 0xD2 is the last NT4 name, and 248
    // is 0xF8, so 0xF7 is the last W2K name.
    ASSERT_EQ(ServiceNamesNT4Count, 211);
    ASSERT_EQ(ServiceNamesW2KCount, 248);
    struct Case {
        DWORD Number;
        const char* NT4;
        const char* W2K;
    };
    // The rows cover both ends of each list and numbers between where the two differ: NtClose is
    // 0x0F in one and 0x18 in the other. A name missing or added in the middle shifts the later
    // ones and shows up here.
    const Case cases[] = {
        {0x00, "NtAcceptConnectPort", "NtAcceptConnectPort"},
        {0x01, "NtAccessCheck", "NtAccessCheck"},
        {0x02, "NtAccessCheckAndAudit", "NtAccessCheckAndAuditAlarm"},
        {0x0F, "NtClose", "NtAllocateUuids"},
        {0x18, "NtCreateIoCompletion", "NtClose"},
        {0x50, "NtOpenIOCompletion", "NtImpersonateThread"},
        {0x54, "NtOpenProcess", "NtListenPort"},
        {0x5F, "NtPrivilegedObjectAuditAlarm", "NtNotifyChangeKey"},
        {0x75, "NtQueryOleDirectoryFile", "NtPrivilegedServiceAuditAlarm"},
        {0x76, "NtQueryPerfomanceCounter", "NtPrivilegeObjectAuditAlarm"},
        {0x7C, "NtQuerySystemInformation", "NtQueryDefaultUILanguage"},
        {0x80, "NtQueryRegValue", "NtQueryEvent"},
        {0x90, "NtReplyWaitReceivePort", "NtQueryPerformanceCounter"},
        {0x97, "NtSaveKey", "NtQuerySystemInformation"},
        {0x9B, "NtSetDefaultLocale", "NtQueryValueKey"},
        {0xD1, "NtSetContextChannel", "NtSetSystemPowerState"},
        {0xD2, "NtYieldExecution", "NtSetSystemTime"},
        {0xD3, "<Unknown>", "NtSetThreadExecutionState"},
        {0xF6, "<Unknown>", "NtSetContextChannel"},
        {0xF7, "<Unknown>", "NtYieldExecution"},
        {0xF8, "<Unknown>", "<Unknown>"},
        {0x100, "<Unknown>", "<Unknown>"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ServiceNameIn(TSystemTables::NT4, c.Number), c.NT4) << std::hex << c.Number;
        EXPECT_STREQ(ServiceNameIn(TSystemTables::W2K, c.Number), c.W2K) << std::hex << c.Number;
    }
}

TEST(ServiceTable, LinuxNamesComeFromTheCallTable)
{
    EXPECT_STREQ(ServiceNameIn(TSystemTables::Linux, 0), "read");
    EXPECT_STREQ(ServiceNameIn(TSystemTables::Linux, 3), "close");
    EXPECT_STREQ(ServiceNameIn(TSystemTables::Linux, 60), "exit");
    EXPECT_STREQ(ServiceNameIn(TSystemTables::Linux, 400), "<Unknown>");  // unused on x86-64
    // The count is the first number past the end, which catches a limit check that is off by one.
    EXPECT_STREQ(ServiceNameIn(TSystemTables::Linux, LinuxServiceCount()), "<Unknown>");
    // As a signed number this would be -1 and pass a plain "less than count" check, so the number
    // has to be compared unsigned.
    EXPECT_STREQ(ServiceNameIn(TSystemTables::Linux, 0xFFFFFFFF), "<Unknown>");
}

TEST(ServiceTable, DecodesBothWidths)
{
    const std::vector<TDriverInfo> drivers = {Driver("ntoskrnl.exe", 0x80400000, 0x100000),
                                              Driver("win32k.sys", 0xA0000000, 0x100000)};
    {
        const auto reply =
            TableReply<uint32_t>({0x804AB3C2, 0xA0001000, 0x12345678}, {0x18, 0x2C, 0xFF});
        std::vector<TNTCallDescriptor> entries;
        DecodeServiceTable(reply.data(), 3, 4, drivers, entries);
        ASSERT_EQ(entries.size(), 3u);
        EXPECT_EQ(entries[0].Handler, 0x804AB3C2u);
        EXPECT_EQ(entries[0].ArgumentBytes, 0x18);
        EXPECT_EQ(entries[0].DriverName, "ntoskrnl.exe");
        EXPECT_EQ(entries[1].ArgumentBytes, 44);
        EXPECT_EQ(entries[1].DriverName, "win32k.sys");
        EXPECT_EQ(entries[2].ArgumentBytes, 255);  // the byte is read unsigned
        EXPECT_EQ(entries[2].DriverName, "");
        EXPECT_EQ(entries[2].Number, 2);
    }
    {
        const auto reply =
            TableReply<uint64_t>({0xFFFFFFFF81200000ull, 0x0000000080400010ull}, {0x18, 0x30});
        std::vector<TNTCallDescriptor> entries;
        DecodeServiceTable(reply.data(), 2, 8, drivers, entries);
        ASSERT_EQ(entries.size(), 2u);
        if (sizeof(DWORD_PTR) == 8) {
            EXPECT_EQ(ULONGLONG(entries[0].Handler), 0xFFFFFFFF81200000ull);
        }
        EXPECT_EQ(entries[1].Handler, 0x80400010u);
        EXPECT_EQ(entries[1].DriverName, "ntoskrnl.exe");
        EXPECT_EQ(entries[1].ArgumentBytes, 0x30);
    }
}

TEST(ServiceTable, RowsShowNumberNameHandlerStackAndDriver)
{
    TNTCallDescriptor entry;
    entry.Number = 0x97;
    entry.Handler = 0x804AB3C2;
    entry.ArgumentBytes = 44;
    entry.DriverName = "ntoskrnl.exe";
    const TTableRow row = ServiceRow(entry, TSystemTables::W2K);
    EXPECT_EQ(row.Caption, "97");
    const AnsiString handler = sizeof(DWORD_PTR) == 4 ? "0x804AB3C2" : "0x00000000804AB3C2";
    EXPECT_EQ(row.SubItems,
              (std::vector<AnsiString>{"NtQuerySystemInformation", handler, "44", "ntoskrnl.exe"}));
    EXPECT_EQ(row.ImageIndex, tiNone);

    entry.Number = 0x100;
    EXPECT_EQ(ServiceRow(entry, TSystemTables::W2K).Caption, "100");
    EXPECT_EQ(ServiceRow(entry, TSystemTables::W2K).SubItems[0], "<Unknown>");
    entry.Number = 5;
    EXPECT_EQ(ServiceRow(entry, TSystemTables::NT4).Caption, "05");
    EXPECT_EQ(ServiceHandlerText(0xABCDEF),
              sizeof(DWORD_PTR) == 4 ? "0x00ABCDEF" : "0x0000000000ABCDEF");
}

TEST(ServiceTable, ReadsCountThenTableAndKeepsThem)
{
    std::vector<TDriverInfo> drivers = {Driver("vmlinux", 0x81000000, 0x1000000)};
    TLocalPSAPI provider;
    TRecordedServices kernel;
    kernel.Record(248, 0x81000000);
    std::vector<TNTCallDescriptor> entries;

    ReadServiceTable(OpenDevice(), provider, drivers, entries, kernel);
    ASSERT_EQ(kernel.Codes,
              (std::vector<DWORD>{IOCTL_GET_SERVICE_COUNT, IOCTL_READ_SERVICE_TABLE}));
    EXPECT_EQ(kernel.OutputBytes[0], 4u);
    EXPECT_EQ(kernel.OutputBytes[1], 248u * KVO_SERVICE_ENTRY_BYTES);
    ASSERT_EQ(entries.size(), 248u);
    EXPECT_EQ(entries[247].Number, 247);
    EXPECT_EQ(entries[247].Handler, DWORD_PTR(0x81000000 + 0x10 * 247));
    EXPECT_EQ(entries[247].ArgumentBytes, (247 % 16) * 4);
    EXPECT_EQ(entries[247].DriverName, "vmlinux");
    EXPECT_EQ(ServiceName(entries[247], TSystemTables::W2K), "NtYieldExecution");
    EXPECT_EQ(ServiceRow(entries[247], TSystemTables::W2K).Caption, "F7");

    ReadServiceTable(OpenDevice(), provider, drivers, entries, kernel);
    EXPECT_EQ(kernel.Codes.size(), 2u) << "a filled table is not read again";
}

TEST(ServiceTable, FailuresLeaveTheTableEmptyUntilTheNextRead)
{
    std::vector<TDriverInfo> drivers = {Driver("vmlinux", 0x81000000, 0x1000000)};
    TLocalPSAPI provider;
    TRecordedServices kernel;
    kernel.Record(211, 0x81000000);
    std::vector<TNTCallDescriptor> entries;

    ReadServiceTable(INVALID_HANDLE_VALUE, provider, drivers, entries, kernel);
    EXPECT_TRUE(kernel.Codes.empty());

    kernel.CountSucceeds = false;
    ReadServiceTable(OpenDevice(), provider, drivers, entries, kernel);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(kernel.Codes.size(), 1u) << "no table request without a count";

    kernel.CountSucceeds = true;
    kernel.TableSucceeds = false;
    ReadServiceTable(OpenDevice(), provider, drivers, entries, kernel);
    EXPECT_TRUE(entries.empty());

    // The page says why it has nothing to show.
    kernel.CountSucceeds = false;
    TListView list(nullptr);
    FillServiceTablePage(&list, OpenDevice(), provider, drivers, entries, kernel);
    ASSERT_EQ(list.Items().Count(), 1);
    EXPECT_EQ(list.Items()[0]->SubItems().Get(0),
              "<the kernel did not let the helper read the service table>");
    kernel.CountSucceeds = true;

    kernel.TableSucceeds = true;
    EXPECT_EQ(ReadServiceTable(OpenDevice(), provider, drivers, entries, kernel), ERROR_SUCCESS);
    EXPECT_EQ(entries.size(), 211u);
    EXPECT_EQ(ServiceName(entries[210], TSystemTables::NT4), "NtYieldExecution");
}

// Recorded replies with a lying count: a count whose tables no reply can carry is not asked
// for (nothing is allocated for it), and a table reply of another size than the count
// announced is no table.
TEST(ServiceTable, ALyingCountIsBoundedByTheRealReply)
{
    const uint32_t mostThatFit = uint32_t(KVO_FRAME_MAX_OUTPUT / KVO_SERVICE_ENTRY_BYTES);
    const struct {
        const char* what;
        uint32_t count;
        DWORD countBytes;
        uint32_t recorded;  // services the table reply really holds
        size_t requests;
        size_t rows;
    } cases[] = {
        {"count of 2^32 - 1", 0xFFFFFFFF, 4, 300, 1, 0},
        {"tables larger than one reply", mostThatFit + 1, 4, 300, 1, 0},
        {"count reply cut short", 300, 2, 300, 1, 0},
        {"table reply shorter than the count", 300, 4, 200, 2, 0},
        {"count and table agree", 300, 4, 300, 2, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<TDriverInfo> drivers = {Driver("vmlinux", 0x81000000, 0x1000000)};
        TLocalPSAPI provider;
        TRecordedServices kernel;
        kernel.Record(c.recorded, 0x81000000);
        kernel.Count = c.count;
        kernel.CountBytes = c.countBytes;
        std::vector<TNTCallDescriptor> entries;
        ReadServiceTable(OpenDevice(), provider, drivers, entries, kernel);
        EXPECT_EQ(kernel.Codes.size(), c.requests);
        EXPECT_EQ(entries.size(), c.rows);
    }
}

TEST(ServiceTable, PageRowsGoToTheList)
{
    std::vector<TDriverInfo> drivers = {Driver("vmlinux", 0x81000000, 0x1000000)};
    TLocalPSAPI provider;
    TRecordedServices kernel;
    kernel.Record(3, 0x81000000);
    std::vector<TNTCallDescriptor> entries;
    TListView list(nullptr);

    FillServiceTablePage(&list, OpenDevice(), provider, drivers, entries, kernel);
    ASSERT_EQ(list.Items().Count(), 3);
    TListItem* item = list.Items()[1];
    EXPECT_EQ(item->Caption(), "01");
    ASSERT_EQ(item->SubItems().Count(), 4);
    EXPECT_EQ(item->SubItems().Get(0), ServiceName(entries[1]));
    EXPECT_EQ(item->SubItems().Get(2), "4");
    EXPECT_EQ(item->SubItems().Get(3), "vmlinux");
    EXPECT_EQ(item->ImageIndex(), tiNone);
}

TEST(ServiceTable, TheDriverListIsMadeFirstForTheOwnerNames)
{
    TRecordedPSAPI provider;
    TRecordedDriver& kernelImage = provider.AddDriver(0x81000000, "vmlinux", "/boot/vmlinuz");
    // The known size gives the image the range 0x81000000 to 0x82000000, which holds both recorded
    // handlers.
    kernelImage.KernelSizeKnown = true;
    kernelImage.KernelSize = 0x1000000;
    TRecordedServices kernel;
    kernel.Record(2, 0x81000000);
    std::vector<TDriverInfo> drivers;
    std::vector<TNTCallDescriptor> entries;
    ReadServiceTable(OpenDevice(), provider, drivers, entries, kernel);
    // The empty vector passed in was filled by the read itself, from the provider. Owners can only
    // be found once that has happened.
    ASSERT_EQ(drivers.size(), 1u);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].DriverName, "/boot/vmlinuz");
}
