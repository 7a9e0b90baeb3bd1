// The Linux handle tables of QueryProcessHandles and NtQuerySystemInformation, read from this
// test's own process: one process's types its descriptors, the machine's also flags them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

#include "tests/support/KernelFixtures.h"
#include "platform/ProcessHelpers.h"
#include "platform/Win32.h"
#include "shared/KvoProtocol.h"

namespace {

// The table of one process, growing the buffer until it fits.
std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> ProcessHandles(DWORD pid, int* rounds = nullptr)
{
    std::vector<unsigned char> buffer(offsetof(SYSTEM_HANDLE_INFORMATION, Handles) +
                                      sizeof(SYSTEM_HANDLE_TABLE_ENTRY_INFO));
    for (int round = 1; round < 16; ++round) {
        ULONG needed = 0;
        const NTSTATUS status =
            QueryProcessHandles(pid, buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (status == STATUS_INFO_LENGTH_MISMATCH) {
            EXPECT_GT(needed, buffer.size());
            buffer.resize(needed + 4 * sizeof(SYSTEM_HANDLE_TABLE_ENTRY_INFO));
            continue;
        }
        EXPECT_EQ(status, STATUS_SUCCESS);
        if (rounds) *rounds = round;
        const auto* table = reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(buffer.data());
        return std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO>(table->Handles,
                                                           table->Handles + table->NumberOfHandles);
    }
    ADD_FAILURE() << "the table never fitted";
    return {};
}

// This process's entries of the machine's table.
std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> OwnEntriesOfTheMachinesTable()
{
    std::vector<unsigned char> buffer(1 << 16);
    NTSTATUS status;
    ULONG needed = 0;
    while ((status = NtQuerySystemInformation(SystemHandleInformation, buffer.data(),
                                              static_cast<ULONG>(buffer.size()), &needed)) ==
           STATUS_INFO_LENGTH_MISMATCH)
        buffer.resize(needed * 2);
    EXPECT_EQ(status, STATUS_SUCCESS);
    if (status != STATUS_SUCCESS) return {};
    const auto* table = reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(buffer.data());
    std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> own;
    for (size_t i = 0; i < table->NumberOfHandles; ++i)
        if (table->Handles[i].ProcessId == static_cast<ULONG>(getpid()))
            own.push_back(table->Handles[i]);
    return own;
}

}  // namespace

TEST(SystemHandles, OwnDescriptorsWithTypesFlagsAndReferences)
{
    const int inheritable = open("/etc/hostname", O_RDONLY);
    const int closeOnExec = open("/etc/hostname", O_RDONLY | O_CLOEXEC);
    const int folder = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int event = eventfd(0, EFD_CLOEXEC);
    ASSERT_GE(inheritable, 0);
    ASSERT_GE(event, 0);

    // One process's table (the Handles tab's) types each descriptor; the machine's table also
    // has each one's flags and access.
    int rounds = 0;
    const auto entries = ProcessHandles(static_cast<ULONG_PTR>(getpid()), &rounds);
    EXPECT_GT(rounds, 1);  // the first buffer held one entry: it had to grow
    std::map<int, SYSTEM_HANDLE_TABLE_ENTRY_INFO> byFd, flaggedByFd;
    for (const auto& entry : entries) {
        EXPECT_EQ(entry.ProcessId, static_cast<ULONG>(getpid()));
        EXPECT_EQ(entry.Object, KvoObjectReference(entry.ProcessId, entry.Handle));
        EXPECT_EQ(entry.Flags, 0) << entry.Handle;
        EXPECT_EQ(entry.GrantedAccess, 0u) << entry.Handle;
        byFd[entry.Handle] = entry;
    }
    for (size_t i = 1; i < entries.size(); ++i) EXPECT_LT(entries[i - 1].Handle, entries[i].Handle);
    for (const auto& entry : OwnEntriesOfTheMachinesTable()) flaggedByFd[entry.Handle] = entry;

    const struct {
        int Fd;
        BYTE Type;
        bool Inheritable;
        ULONG Access;
    } cases[] = {
        {inheritable, LINUX_OBJECT_TYPE_FILE, true, FILE_READ_DATA},
        {closeOnExec, LINUX_OBJECT_TYPE_FILE, false, FILE_READ_DATA},
        {folder, LINUX_OBJECT_TYPE_DIRECTORY, false, FILE_READ_DATA},
        {null, LINUX_OBJECT_TYPE_CHAR_DEVICE, false, FILE_WRITE_DATA},
        {pipeEnds[0], LINUX_OBJECT_TYPE_PIPE, false, FILE_READ_DATA},
        {pipeEnds[1], LINUX_OBJECT_TYPE_PIPE, false, FILE_WRITE_DATA},
        {sock, LINUX_OBJECT_TYPE_SOCKET, false, FILE_READ_DATA | FILE_WRITE_DATA},
        {event, LINUX_OBJECT_TYPE_EVENTFD, false, FILE_READ_DATA | FILE_WRITE_DATA},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(byFd.count(c.Fd), 1u) << c.Fd;
        ASSERT_EQ(flaggedByFd.count(c.Fd), 1u) << c.Fd;
        EXPECT_EQ(byFd[c.Fd].ObjectTypeNumber, c.Type) << c.Fd;
        const auto& entry = flaggedByFd[c.Fd];
        EXPECT_EQ(entry.ObjectTypeNumber, c.Type) << c.Fd;
        EXPECT_EQ((entry.Flags & HANDLE_FLAG_INHERITABLE_ENTRY) != 0, c.Inheritable) << c.Fd;
        EXPECT_EQ(entry.GrantedAccess, c.Access) << c.Fd;
    }
    for (int fd : {inheritable, closeOnExec, folder, null, pipeEnds[0], pipeEnds[1], sock, event})
        close(fd);
}

TEST(SystemHandles, MachineWideTableHoldsOurProcessToo)
{
    EXPECT_GE(OwnEntriesOfTheMachinesTable().size(), 3u);  // at least the standard streams
}

TEST(SystemHandles, EdgeCasesOfTheQuery)
{
    // A process that does not exist has an empty table.
    EXPECT_TRUE(ProcessHandles(0x7FFFFFF0u).empty());
    EXPECT_TRUE(ProcessHandles(0).empty());

    // A buffer that cannot even hold the table's count, or none; a class we do not know.
    const DWORD self = static_cast<DWORD>(getpid());
    ULONG needed = 0;
    unsigned char small[4] = {};
    EXPECT_EQ(QueryProcessHandles(self, small, sizeof small, &needed), STATUS_INFO_LENGTH_MISMATCH);
    EXPECT_GT(needed, offsetof(SYSTEM_HANDLE_INFORMATION, Handles));
    EXPECT_EQ(QueryProcessHandles(self, nullptr, 0, &needed), STATUS_INFO_LENGTH_MISMATCH);
    EXPECT_EQ(QueryProcessHandles(0x7FFFFFF0u, nullptr, 0, &needed), STATUS_INFO_LENGTH_MISMATCH);
    EXPECT_EQ(needed, offsetof(SYSTEM_HANDLE_INFORMATION, Handles));
    unsigned char buffer[64] = {};
    EXPECT_EQ(NtQuerySystemInformation(5, buffer, sizeof buffer, &needed),
              STATUS_INVALID_INFO_CLASS);
}

TEST(SystemHandles, ADescriptorWhoseLinkCannotBeReadIsListed)
{
    // A deleted file whose path is too long for readlink to give back: still an open
    // descriptor, typed by what it opens, which the helper then finds it cannot name.
    TTempFolder folder;
    const int fd = OpenDeletedFileWithTooLongAPath(folder);
    ASSERT_GE(fd, 0);

    size_t listed = 0;
    for (const auto& entry : ProcessHandles(static_cast<ULONG_PTR>(getpid()))) {
        if (entry.Handle != ULONG(fd)) continue;
        ++listed;
        EXPECT_EQ(entry.ObjectTypeNumber, LINUX_OBJECT_TYPE_FILE);
        EXPECT_EQ(entry.Object, KvoObjectReference(ULONG(getpid()), ULONG(fd)));
    }
    EXPECT_EQ(listed, 1u);
    close(fd);
}
