// The handle table of one process read from a fake /proc tree: the type comes from the link
// text where it tells and from the mode of what a path opens otherwise; the flags come from
// fdinfo where they are asked for, and a descriptor whose fdinfo is missing or garbled is still
// listed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
#include <vector>

#include "tests/support/KernelFixtures.h"
#include "platform/linux/SystemHandles.h"
#include "shared/KvoProtocol.h"

TEST(SystemHandlesFixture, TypesFromLinksAndModesFlagsFromFdInfo)
{
    TTempFolder folder;
    const std::string process = folder / "proc/321";
    MakeFolders(process + "/fd");
    MakeFolders(process + "/fdinfo");
    MakeFolders(folder / "files/folder");
    WriteText(folder / "files/plain", "x");
    // A file named like a socket's link text sits where that link would lead: the link text
    // decides, not what happens to lie at that name.
    WriteText(process + "/fd/socket:[9]", "not a socket");

    const struct {
        const char* Fd;
        std::string Target;
        const char* FdInfo;  // nullptr: no fdinfo file
        BYTE Type;
        bool Inheritable;
        ULONG Access;
    } cases[] = {
        {"0", folder / "files/plain", "pos:\t0\nflags:\t0100002\nmnt_id:\t1\n",
         LINUX_OBJECT_TYPE_FILE, true, FILE_READ_DATA | FILE_WRITE_DATA},
        {"1", folder / "files/folder", "pos:\t0\nflags:\t02200000\n", LINUX_OBJECT_TYPE_DIRECTORY,
         false, FILE_READ_DATA},
        {"2", "socket:[9]", "pos:\t0\nflags:\t02000002\n", LINUX_OBJECT_TYPE_SOCKET, false,
         FILE_READ_DATA | FILE_WRITE_DATA},
        {"3", "pipe:[10]", "pos:\t0\nflags:\t01\n", LINUX_OBJECT_TYPE_PIPE, true, FILE_WRITE_DATA},
        {"4", "anon_inode:[eventfd]", "flags:\t02\neventfd-count:\t0\n", LINUX_OBJECT_TYPE_EVENTFD,
         true, FILE_READ_DATA | FILE_WRITE_DATA},
        {"5", folder / "files/gone", "flags:\t00\n", LINUX_OBJECT_TYPE_UNKNOWN, true,
         FILE_READ_DATA},
        {"6", folder / "files/plain", nullptr, LINUX_OBJECT_TYPE_FILE, false, 0},
        {"17", "pipe:[11]", "pos:\t0\nflags:\tnot octal\n", LINUX_OBJECT_TYPE_PIPE, false, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(symlink(c.Target.c_str(), (process + "/fd/" + c.Fd).c_str()), 0) << c.Fd;
        if (c.FdInfo) WriteText(process + "/fdinfo/" + c.Fd, c.FdInfo);
    }

    const auto entries = vlinux::ReadProcessHandleEntries(folder / "proc", 321, true);
    ASSERT_EQ(entries.size(), sizeof cases / sizeof cases[0]);  // "socket:[9]" is no descriptor
    for (size_t i = 0; i < entries.size(); ++i) {
        const auto& c = cases[i];
        const auto& entry = entries[i];
        EXPECT_EQ(entry.Handle, std::stoul(c.Fd)) << c.Fd;  // in descriptor order
        EXPECT_EQ(entry.ProcessId, 321u);
        EXPECT_EQ(entry.Object, KvoObjectReference(321, entry.Handle));
        EXPECT_EQ(entry.ObjectTypeNumber, c.Type) << c.Fd;
        EXPECT_EQ((entry.Flags & HANDLE_FLAG_INHERITABLE_ENTRY) != 0, c.Inheritable) << c.Fd;
        EXPECT_EQ(entry.GrantedAccess, c.Access) << c.Fd;
    }

    // Not asked for the open flags, the table never opens fdinfo: the same entries and types,
    // even where fdinfo cannot be read at all.
    ASSERT_EQ(rename((process + "/fdinfo").c_str(), (process + "/fdinfo.gone").c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent/fdinfo", (process + "/fdinfo").c_str()), 0);
    const auto plain = vlinux::ReadProcessHandleEntries(folder / "proc", 321, false);
    ASSERT_EQ(plain.size(), entries.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].Handle, entries[i].Handle);
        EXPECT_EQ(plain[i].Object, entries[i].Object);
        EXPECT_EQ(plain[i].ObjectTypeNumber, entries[i].ObjectTypeNumber) << plain[i].Handle;
        EXPECT_EQ(plain[i].Flags, 0) << plain[i].Handle;
        EXPECT_EQ(plain[i].GrantedAccess, 0u) << plain[i].Handle;
    }
}

TEST(SystemHandlesFixture, UnreadableProcessesHaveNoEntries)
{
    TTempFolder folder;
    MakeFolders(folder / "proc/5");  // a process whose descriptors cannot be listed
    EXPECT_TRUE(vlinux::ReadProcessHandleEntries(folder / "proc", 5, true).empty());
    EXPECT_TRUE(vlinux::ReadProcessHandleEntries(folder / "proc", 6, true).empty());  // no process

    // Without fdinfo the descriptors are still listed, without flags.
    MakeFolders(folder / "proc/7/fd");
    ASSERT_EQ(symlink("pipe:[1]", (folder / "proc/7/fd/4").c_str()), 0);
    const auto entries = vlinux::ReadProcessHandleEntries(folder / "proc", 7, true);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].ObjectTypeNumber, LINUX_OBJECT_TYPE_PIPE);
    EXPECT_EQ(entries[0].Flags, 0);
    EXPECT_EQ(entries[0].GrantedAccess, 0u);
}

TEST(SystemHandlesFixture, ALargeTableKeepsEveryDescriptorInOrder)
{
    // Enough descriptors that the table is read by several threads; every third number is a
    // gap, and each descriptor's own fdinfo decides its flags.
    TTempFolder folder;
    const std::string process = folder / "proc/900";
    MakeFolders(process + "/fd");
    MakeFolders(process + "/fdinfo");
    std::vector<unsigned> expected;
    for (unsigned fd = 0; fd < 3000; ++fd) {
        if (fd % 3 == 2) continue;
        const std::string name = std::to_string(fd);
        const std::string target =
            (fd % 2 ? "pipe:[" : "anon_inode:[eventfd]") + std::string(fd % 2 ? name + "]" : "");
        ASSERT_EQ(symlink(target.c_str(), (process + "/fd/" + name).c_str()), 0);
        WriteText(process + "/fdinfo/" + name, fd % 4 == 0 ? "flags:\t02000002\n" : "flags:\t01\n");
        expected.push_back(fd);
    }

    const auto entries = vlinux::ReadProcessHandleEntries(folder / "proc", 900, true);
    ASSERT_EQ(entries.size(), expected.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const unsigned fd = expected[i];
        ASSERT_EQ(entries[i].Handle, fd);
        EXPECT_EQ(entries[i].ObjectTypeNumber,
                  fd % 2 ? LINUX_OBJECT_TYPE_PIPE : LINUX_OBJECT_TYPE_EVENTFD)
            << fd;
        EXPECT_EQ((entries[i].Flags & HANDLE_FLAG_INHERITABLE_ENTRY) != 0, fd % 4 != 0) << fd;
        EXPECT_EQ(entries[i].GrantedAccess,
                  fd % 4 == 0 ? ULONG(FILE_READ_DATA | FILE_WRITE_DATA) : ULONG(FILE_WRITE_DATA))
            << fd;
    }
}
