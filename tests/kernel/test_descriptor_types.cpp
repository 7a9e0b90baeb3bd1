// The kind of a descriptor, from its link text and the mode of what it opens, and its open
// flags from fdinfo.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "platform/Win32.h"
#include "platform/linux/SystemHandles.h"

TEST(DescriptorTypes, FromTheLinkAndTheMode)
{
    const struct {
        const char* Target;
        bool HaveMode;
        mode_t Mode;
        BYTE Type;
    } cases[] = {
        {"/etc/passwd", true, S_IFREG | 0644, LINUX_OBJECT_TYPE_FILE},
        {"/memfd:abc (deleted)", true, S_IFREG | 0777, LINUX_OBJECT_TYPE_FILE},
        {"/home", true, S_IFDIR | 0755, LINUX_OBJECT_TYPE_DIRECTORY},
        {"/dev/null", true, S_IFCHR | 0666, LINUX_OBJECT_TYPE_CHAR_DEVICE},
        {"/dev/sda", true, S_IFBLK | 0660, LINUX_OBJECT_TYPE_BLOCK_DEVICE},
        {"/tmp/fifo", true, S_IFIFO | 0600, LINUX_OBJECT_TYPE_PIPE},
        {"pipe:[33041]", false, 0, LINUX_OBJECT_TYPE_PIPE},
        {"socket:[33042]", false, 0, LINUX_OBJECT_TYPE_SOCKET},
        {"anon_inode:[eventfd]", true, 0600, LINUX_OBJECT_TYPE_EVENTFD},
        {"anon_inode:[eventpoll]", true, 0600, LINUX_OBJECT_TYPE_EPOLL},
        {"anon_inode:[timerfd]", true, 0600, LINUX_OBJECT_TYPE_TIMERFD},
        {"anon_inode:[signalfd]", true, 0600, LINUX_OBJECT_TYPE_SIGNALFD},
        {"anon_inode:inotify", true, 0600, LINUX_OBJECT_TYPE_INOTIFY},
        {"anon_inode:[pidfd]", true, 0700, LINUX_OBJECT_TYPE_PIDFD},
        {"anon_inode:[io_uring]", true, 0600, LINUX_OBJECT_TYPE_IO_URING},
        {"anon_inode:bpf-map", true, 0600, LINUX_OBJECT_TYPE_BPF},
        {"anon_inode:[dmabuf]", true, 0600, LINUX_OBJECT_TYPE_ANON_OTHER},
        {"/gone/away", false, 0, LINUX_OBJECT_TYPE_UNKNOWN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vlinux::LinuxObjectTypeOf(c.Target, c.HaveMode, c.Mode), c.Type) << c.Target;
}

TEST(DescriptorTypes, FlagsFromFdInfo)
{
    unsigned flags = 0;
    ASSERT_TRUE(vlinux::ParseFdInfoFlags("pos:\t0\nflags:\t02100002\nmnt_id:\t4\n", flags));
    EXPECT_EQ(flags, 02100002u);
    EXPECT_TRUE(flags & O_CLOEXEC);
    EXPECT_EQ(flags & O_ACCMODE, unsigned(O_RDWR));
    ASSERT_TRUE(vlinux::ParseFdInfoFlags("flags:\t00\n", flags));
    EXPECT_EQ(flags, 0u);
    for (const char* bad : {"", "pos:\t0\n", "flags:\t09\n", "flags:\n", "flags:\t0777777777777\n"})
        EXPECT_FALSE(vlinux::ParseFdInfoFlags(bad, flags)) << bad;
}
