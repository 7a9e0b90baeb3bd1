// The helper's four requests against fixtures: a fake kernel core and symbol table, and a fake
// /proc tree.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/KernelFixtures.h"
#include "driver/linux/HelperRequests.h"
#include "platform/Win32.h"
#include "shared/KvoProtocol.h"
#include "shared/LinuxServiceNames.h"

namespace {

constexpr uint64_t kCoreBase = 0xffffffff82000000ull;
constexpr uint64_t kCallTable = kCoreBase + 0x1000;

std::vector<uint8_t> CoreBytes()
{
    std::vector<uint8_t> bytes(0x1000 + LinuxServiceCount() * 8);
    for (size_t i = 0; i < 0x1000; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    for (uint32_t n = 0; n < LinuxServiceCount(); ++n) {
        const uint64_t routine = 0xffffffff81000000ull + n * 0x10;
        std::memcpy(&bytes[0x1000 + n * 8], &routine, 8);
    }
    return bytes;
}

// The symbols the requests look up; the call table's neighbour decides how far it may be read.
std::string Kallsyms(bool withTables, uint64_t nextAfterTable)
{
    std::string text =
        "ffffffff81000000 T _text\n"
        "ffffffff81322980 T __x64_sys_ni_syscall\n"
        "ffffffff8172a510 T __x64_sys_read\n"
        "ffffffff8172a600 T __x64_sys_newstat\n"
        "ffffffff8172a700 T __x64_sys_mmap\n"
        "ffffffffc0000000 t __x64_sys_read\t[somemodule]\n"
        "garbled line\n";
    if (withTables) {
        text += "ffffffff82000000 D idt_table\nffffffff82001000 D sys_call_table\n";
        char line[64];
        std::snprintf(line, sizeof line, "%016llx D after_table\n",
                      static_cast<unsigned long long>(nextAfterTable));
        text += line;
    }
    return text;
}

struct HelperFixture : ::testing::Test {
    TTempFolder folder;
    THelperSources Sources(bool withCore, bool withTables,
                           uint64_t next = kCallTable + 0x100000) const
    {
        WriteText(folder / "kallsyms", Kallsyms(withTables, next));
        if (withCore) WriteFakeKcore(folder / "kcore", kCoreBase, CoreBytes());
        THelperSources sources;
        sources.ProcRoot = folder / "proc";
        sources.KcorePath = withCore ? folder / "kcore" : folder / "no-kcore";
        sources.KallsymsPath = folder / "kallsyms";
        return sources;
    }
};

uint64_t Address(const THelperReply& reply, uint32_t number)
{
    uint64_t address = 0;
    std::memcpy(&address, &reply.Output[number * 8], 8);
    return address;
}

}  // namespace

TEST_F(HelperFixture, InterruptTableComesFromTheCoreAtIdtTable)
{
    THelperRequests helper(Sources(true, true));
    THelperReply reply = helper.Handle(IOCTL_READ_IDT, nullptr, 0, KVO_IDT_MAX_BYTES);
    ASSERT_EQ(reply.Status, KVO_STATUS_SUCCESS);
    ASSERT_EQ(reply.Output.size(), 4096u);  // 256 gates of 16 bytes
    const std::vector<uint8_t> core = CoreBytes();
    EXPECT_TRUE(std::equal(reply.Output.begin(), reply.Output.end(), core.begin()));

    reply = helper.Handle(IOCTL_READ_IDT, nullptr, 0, 4095);
    EXPECT_EQ(reply.Status, KVO_STATUS_BUFFER_TOO_SMALL);
    EXPECT_TRUE(reply.Output.empty());
}

// Exactly the table's 256 gates are read at its symbol, and only where the symbol that follows
// leaves room for all of them.
TEST_F(HelperFixture, InterruptTableIsReadOnlyWithinItsSymbolsExtent)
{
    const struct {
        uint64_t next;
        int32_t status;
    } cases[] = {
        {kCoreBase + 0x800, KVO_STATUS_NOT_SUPPORTED},  // another symbol inside the gates
        {kCoreBase + 0xFFF, KVO_STATUS_NOT_SUPPORTED},
        {kCoreBase + 0x1000, KVO_STATUS_SUCCESS},
        {kCoreBase + 0x2000, KVO_STATUS_SUCCESS},
    };
    for (const auto& c : cases) {
        THelperSources sources = Sources(true, false);
        char next[64];
        std::snprintf(next, sizeof next, "%016llx D next_symbol\n",
                      static_cast<unsigned long long>(c.next));
        WriteText(folder / "kallsyms", "ffffffff82000000 D idt_table\n" + std::string(next));
        THelperRequests helper(sources);
        const THelperReply reply = helper.Handle(IOCTL_READ_IDT, nullptr, 0, KVO_IDT_MAX_BYTES);
        EXPECT_EQ(reply.Status, c.status) << std::hex << c.next;
        EXPECT_EQ(reply.Output.size(), c.status == KVO_STATUS_SUCCESS ? 4096u : 0u);
    }
}

TEST_F(HelperFixture, InterruptTableFailsWithoutCoreOrSymbol)
{
    for (const bool withCore : {false, true}) {
        THelperRequests helper(Sources(withCore, !withCore));
        const THelperReply reply = helper.Handle(IOCTL_READ_IDT, nullptr, 0, KVO_IDT_MAX_BYTES);
        EXPECT_EQ(reply.Status, KVO_STATUS_NOT_SUPPORTED) << withCore;
        EXPECT_TRUE(reply.Output.empty());
    }
}

TEST_F(HelperFixture, ServiceCountNeedsFourBytes)
{
    THelperRequests helper(Sources(false, false));
    EXPECT_EQ(helper.Handle(IOCTL_GET_SERVICE_COUNT, nullptr, 0, 3).Status,
              KVO_STATUS_BUFFER_TOO_SMALL);
    const THelperReply reply = helper.Handle(IOCTL_GET_SERVICE_COUNT, nullptr, 0, 4);
    ASSERT_EQ(reply.Status, KVO_STATUS_SUCCESS);
    ASSERT_EQ(reply.Output.size(), 4u);
    uint32_t count = 0;
    std::memcpy(&count, reply.Output.data(), 4);
    EXPECT_EQ(count, LinuxServiceCount());
}

// The count is the running kernel's: the extent of its call table up to the next symbol, where
// the kernel lists both and the extent is plausible; else the calls our table names.
TEST_F(HelperFixture, ServiceCountIsTheExtentOfTheKernelsCallTable)
{
    const struct {
        bool withTables;
        uint64_t next;
        uint32_t count;
    } cases[] = {
        {true, kCallTable + 8 * 10, 10},
        {true, kCallTable + 8 * 500 + 3, 500},  // more calls than our table names
        {true, kCallTable + 8 * 4096, 4096},
        {true, kCallTable + 8 * 4097, LinuxServiceCount()},  // too far for a call table
        {true, kCallTable + 4, LinuxServiceCount()},         // not one entry
        {false, 0, LinuxServiceCount()},
    };
    for (const auto& c : cases) {
        THelperRequests helper(Sources(false, c.withTables, c.next));
        const THelperReply reply = helper.Handle(IOCTL_GET_SERVICE_COUNT, nullptr, 0, 4);
        ASSERT_EQ(reply.Status, KVO_STATUS_SUCCESS);
        uint32_t count = 0;
        std::memcpy(&count, reply.Output.data(), 4);
        EXPECT_EQ(count, c.count) << std::hex << c.next;

        // The table has as many entries; the numbers our table does not name carry the
        // routine of calls the kernel does not implement.
        const THelperReply table = helper.Handle(IOCTL_READ_SERVICE_TABLE, nullptr, 0,
                                                 static_cast<size_t>(KvoServiceTableBytes(count)));
        ASSERT_EQ(table.Status, KVO_STATUS_SUCCESS);
        ASSERT_EQ(table.Output.size(), KvoServiceTableBytes(count));
        if (count > LinuxServiceCount()) {
            EXPECT_EQ(Address(table, count - 1), 0xffffffff81322980ull);
            EXPECT_EQ(table.Output[count * 8 + count - 1], 0);
        }
    }
}

TEST_F(HelperFixture, ServiceTableFromTheKernelsOwnTable)
{
    THelperRequests helper(Sources(true, true, kCallTable + 8 * LinuxServiceCount()));
    const uint32_t count = LinuxServiceCount();
    const size_t exact = static_cast<size_t>(KvoServiceTableBytes(count));
    EXPECT_EQ(helper.Handle(IOCTL_READ_SERVICE_TABLE, nullptr, 0, exact - 1).Status,
              KVO_STATUS_BUFFER_TOO_SMALL);
    const THelperReply reply = helper.Handle(IOCTL_READ_SERVICE_TABLE, nullptr, 0, exact);
    ASSERT_EQ(reply.Status, KVO_STATUS_SUCCESS);
    ASSERT_EQ(reply.Output.size(), exact);
    EXPECT_EQ(Address(reply, 0), 0xffffffff81000000ull);
    EXPECT_EQ(Address(reply, count - 1), 0xffffffff81000000ull + (count - 1) * 0x10);
    // Argument bytes follow the addresses: 8 per argument.
    EXPECT_EQ(reply.Output[count * 8 + 0], 24);  // read(fd, buf, count)
    EXPECT_EQ(reply.Output[count * 8 + 9], 48);  // mmap: six arguments
    EXPECT_EQ(reply.Output[count * 8 + 39], 0);  // getpid
}

TEST_F(HelperFixture, ServiceTableFallsBackToEntryRoutines)
{
    // No core, or a core that does not hold the whole table: the entry routines of the symbol
    // table, the not-implemented routine for the rest.
    const struct {
        bool withCore;
        uint32_t count;
    } cases[] = {{false, LinuxServiceCount()}, {true, LinuxServiceCount() + 100}};
    for (const auto& c : cases) {
        const bool withCore = c.withCore;
        const size_t exact = static_cast<size_t>(KvoServiceTableBytes(c.count));
        THelperRequests helper(Sources(withCore, true, kCallTable + 8 * c.count));
        const THelperReply reply = helper.Handle(IOCTL_READ_SERVICE_TABLE, nullptr, 0, exact);
        ASSERT_EQ(reply.Status, KVO_STATUS_SUCCESS);
        EXPECT_EQ(Address(reply, 0), 0xffffffff8172a510ull);    // __x64_sys_read
        EXPECT_EQ(Address(reply, 4), 0xffffffff8172a600ull);    // stat -> __x64_sys_newstat
        EXPECT_EQ(Address(reply, 1), 0xffffffff81322980ull);    // write: not in these symbols
        EXPECT_EQ(Address(reply, 156), 0xffffffff81322980ull);  // _sysctl: not implemented
        EXPECT_EQ(Address(reply, 400), 0xffffffff81322980ull);  // an unused number
    }
}

TEST_F(HelperFixture, ServiceTableFailsWithoutSymbols)
{
    THelperSources sources = Sources(false, false);
    sources.KallsymsPath = folder / "missing";
    THelperRequests helper(sources);
    const THelperReply reply =
        helper.Handle(IOCTL_READ_SERVICE_TABLE, nullptr, 0, KVO_FRAME_MAX_OUTPUT);
    EXPECT_EQ(reply.Status, KVO_STATUS_NOT_SUPPORTED);
}

TEST_F(HelperFixture, ObjectNamesFromAFakeProcTree)
{
    const std::string process = folder / "proc/4242";
    MakeFolders(process + "/fd");
    MakeFolders(process + "/net");
    ASSERT_EQ(symlink("/srv/data/known file.txt", (process + "/fd/3").c_str()), 0);
    ASSERT_EQ(symlink("socket:[777]", (process + "/fd/4").c_str()), 0);
    ASSERT_EQ(symlink("socket:[778]", (process + "/fd/5").c_str()), 0);
    ASSERT_EQ(symlink("pipe:[55]", (process + "/fd/6").c_str()), 0);
    ASSERT_EQ(symlink("anon_inode:[eventfd]", (process + "/fd/7").c_str()), 0);
    ASSERT_EQ(symlink("anon_inode:inotify", (process + "/fd/8").c_str()), 0);
    WriteText(process + "/net/tcp",
              "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
              "timeout inode\n"
              "   0: 0100007F:1F90 0100007F:1538 01 00000000:00000000 00:00000000 00000000     0 "
              "       0 777 1 0000000000000000 20 4 30 10 -1\n");
    THelperRequests helper(Sources(false, false));

    const struct {
        uint32_t Fd;
        int32_t Status;
        std::u16string Name;
    } cases[] = {
        {3, KVO_STATUS_SUCCESS, u"/srv/data/known file.txt"},
        {4, KVO_STATUS_SUCCESS, u"TCP 127.0.0.1:8080 -> 127.0.0.1:5432 ESTABLISHED"},
        {5, KVO_STATUS_SUCCESS, u"socket:[778]"},  // in no table: by its inode
        {6, KVO_STATUS_SUCCESS, u"pipe:[55]"},
        {7, KVO_STATUS_SUCCESS, u""},  // anonymous: unnamed
        {8, KVO_STATUS_SUCCESS, u""},
        {9, KVO_STATUS_ACCESS_DENIED, u""},  // no such descriptor
    };
    for (const auto& c : cases) {
        const uint64_t reference = KvoObjectReference(4242, c.Fd);
        const THelperReply reply =
            helper.Handle(IOCTL_QUERY_OBJECT_NAME, reinterpret_cast<const uint8_t*>(&reference), 8,
                          KVO_NAME_CLIENT_BUFFER);
        EXPECT_EQ(reply.Status, c.Status) << c.Fd;
        std::u16string name(reply.Output.size() / 2, u'\0');
        if (!name.empty()) std::memcpy(&name[0], reply.Output.data(), name.size() * 2);
        EXPECT_EQ(name, c.Name) << c.Fd;
    }
}

TEST_F(HelperFixture, ObjectNameInputAndOutputLengths)
{
    const std::string process = folder / "proc/77";
    MakeFolders(process + "/fd");
    ASSERT_EQ(symlink("/a/name/of/twenty/ch", (process + "/fd/1").c_str()), 0);
    THelperRequests helper(Sources(false, false));
    uint8_t input[16] = {};
    const uint64_t reference = KvoObjectReference(77, 1);
    std::memcpy(input, &reference, 8);
    std::memset(input + 8, 0xEE, 8);  // bytes past the reference are ignored

    EXPECT_EQ(helper.Handle(IOCTL_QUERY_OBJECT_NAME, input, 7, KVO_NAME_CLIENT_BUFFER).Status,
              KVO_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(helper.Handle(IOCTL_QUERY_OBJECT_NAME, nullptr, 0, KVO_NAME_CLIENT_BUFFER).Status,
              KVO_STATUS_INVALID_PARAMETER);
    THelperReply reply = helper.Handle(IOCTL_QUERY_OBJECT_NAME, input, 16, KVO_NAME_CLIENT_BUFFER);
    EXPECT_EQ(reply.Status, KVO_STATUS_SUCCESS);
    EXPECT_EQ(reply.Output.size(), 40u);
    reply = helper.Handle(IOCTL_QUERY_OBJECT_NAME, input, 8, 10);  // cut, not an error
    EXPECT_EQ(reply.Status, KVO_STATUS_SUCCESS);
    ASSERT_EQ(reply.Output.size(), 10u);
    EXPECT_EQ(std::memcmp(reply.Output.data(), u"/a/na", 10), 0);
    reply = helper.Handle(IOCTL_QUERY_OBJECT_NAME, input, 8, 0);  // no room: named, no bytes
    EXPECT_EQ(reply.Status, KVO_STATUS_SUCCESS);
    EXPECT_TRUE(reply.Output.empty());

    // References that name no process.
    for (const uint64_t bad : {uint64_t(0), KvoObjectReference(0, 1),
                               KvoObjectReference(77, 0x80000000u), ~uint64_t(0)}) {
        EXPECT_EQ(helper
                      .Handle(IOCTL_QUERY_OBJECT_NAME, reinterpret_cast<const uint8_t*>(&bad), 8,
                              KVO_NAME_CLIENT_BUFFER)
                      .Status,
                  KVO_STATUS_ACCESS_DENIED);
    }
}

TEST_F(HelperFixture, UnknownCodesAreInvalidDeviceRequests)
{
    THelperRequests helper(Sources(true, true));
    for (const uint32_t code : {0u, 0x87006010u, 0x87006001u, 0x12345678u}) {
        const THelperReply reply = helper.Handle(code, nullptr, 0, 4096);
        EXPECT_EQ(reply.Status, KVO_STATUS_INVALID_DEVICE_REQUEST) << std::hex << code;
        EXPECT_TRUE(reply.Output.empty());
    }
}
