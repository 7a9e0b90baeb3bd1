// The helper's object names across requests: it keeps the directory of the process it last
// named, so these cases check that nothing of one process ever answers for another, and that a
// descriptor is read afresh on every request.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "tests/support/KernelFixtures.h"
#include "driver/linux/ObjectNames.h"

namespace {

struct NamerFixture : ::testing::Test {
    TTempFolder folder;

    std::string Process(uint32_t pid) const { return folder / ("proc/" + std::to_string(pid)); }

    void Link(uint32_t pid, uint32_t fd, const std::string& target) const
    {
        MakeFolders(Process(pid) + "/fd");
        const std::string link = Process(pid) + "/fd/" + std::to_string(fd);
        unlink(link.c_str());
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    }

    // A process with a network namespace whose tcp table names socket inode 777.
    void SocketProcess(uint32_t pid, const std::string& ns, const std::string& remote) const
    {
        Link(pid, 4, "socket:[777]");
        MakeFolders(Process(pid) + "/ns");
        MakeFolders(Process(pid) + "/net");
        ASSERT_EQ(symlink(ns.c_str(), (Process(pid) + "/ns/net").c_str()), 0);
        WriteText(Process(pid) + "/net/tcp",
                  "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   "
                  "uid  timeout inode\n"
                  "   0: 0100007F:1F90 " +
                      remote + " 01 00000000:00000000 00:00000000 00000000     0        0 777 1\n");
    }

    void RemoveProcess(uint32_t pid) const
    {
        const std::string command = "rm -rf '" + Process(pid) + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    std::string NameOf(TObjectNamer& namer, uint32_t pid, uint32_t fd, TNameResult expected)
    {
        std::string name;
        EXPECT_EQ(namer.Name(pid, fd, name), expected) << pid << "/" << fd;
        return name;
    }
};

}  // namespace

TEST_F(NamerFixture, EveryRequestReadsTheDescriptorAfresh)
{
    TObjectNamer namer(folder / "proc");
    Link(50, 3, "/first");
    Link(60, 3, "/other process");
    EXPECT_EQ(NameOf(namer, 50, 3, TNameResult::Named), "/first");
    Link(50, 3, "/reopened");  // closed and opened again between two requests
    EXPECT_EQ(NameOf(namer, 50, 3, TNameResult::Named), "/reopened");
    EXPECT_EQ(NameOf(namer, 60, 3, TNameResult::Named), "/other process");
    EXPECT_EQ(NameOf(namer, 50, 3, TNameResult::Named), "/reopened");
    NameOf(namer, 50, 9, TNameResult::Gone);  // no such descriptor
    EXPECT_EQ(NameOf(namer, 50, 3, TNameResult::Named), "/reopened");
}

TEST_F(NamerFixture, AnEndedProcessAndItsNumbersNextOwner)
{
    TObjectNamer namer(folder / "proc");
    Link(70, 3, "/of the first owner");
    EXPECT_EQ(NameOf(namer, 70, 3, TNameResult::Named), "/of the first owner");

    RemoveProcess(70);  // it ends: its directory answers nothing
    NameOf(namer, 70, 3, TNameResult::Gone);

    Link(70, 3, "/of the next owner");  // a new process gets the number
    EXPECT_EQ(NameOf(namer, 70, 3, TNameResult::Named), "/of the next owner");

    RemoveProcess(70);  // and the next owner ends while its directory is kept
    Link(70, 5, "/of a third owner");
    NameOf(namer, 70, 3, TNameResult::Gone);
    EXPECT_EQ(NameOf(namer, 70, 5, TNameResult::Named), "/of a third owner");
}

TEST_F(NamerFixture, SocketsAreNamedFromTheirOwnNamespacesTables)
{
    TObjectNamer namer(folder / "proc");
    SocketProcess(80, "net:[4026531840]", "0100007F:0016");  // port 22
    SocketProcess(90, "net:[4026532000]", "0100007F:0050");  // port 80
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(NameOf(namer, 80, 4, TNameResult::Named),
                  "TCP 127.0.0.1:8080 -> 127.0.0.1:22 ESTABLISHED");
        EXPECT_EQ(NameOf(namer, 90, 4, TNameResult::Named),
                  "TCP 127.0.0.1:8080 -> 127.0.0.1:80 ESTABLISHED");
    }
}

// On the live machine: a socket whose abstract name holds a newline and a line of its making
// names neither our unnamed socket nor a path; each socket is named by what the kernel holds.
TEST(LiveObjectNamer, ASocketNameForgesNoOtherName)
{
    const int unnamed = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(unnamed, 0);
    struct stat info;
    ASSERT_EQ(fstat(unnamed, &info), 0);
    const std::string tag = std::to_string(getpid());
    const std::string forged = "x" + tag +
                               "\n0000000000000000: 00000002 00000000 00010000 0001 01 " +
                               std::to_string(info.st_ino) + " /run/FORGED-" + tag;
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, forged.data(), forged.size());  // abstract: a 0 first
    const int forger = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(forger, 0);
    ASSERT_EQ(bind(forger, reinterpret_cast<sockaddr*>(&address),
                   static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + forged.size())),
              0);

    TObjectNamer namer("/proc");
    std::string name;
    ASSERT_EQ(namer.Name(static_cast<uint32_t>(getpid()), static_cast<uint32_t>(unnamed), name),
              TNameResult::Named);
    EXPECT_EQ(name, "socket:[" + std::to_string(info.st_ino) + "]");
    ASSERT_EQ(namer.Name(static_cast<uint32_t>(getpid()), static_cast<uint32_t>(forger), name),
              TNameResult::Named);
    std::string shown = forged;
    shown.replace(shown.find('\n'), 1, "\\n");
    EXPECT_EQ(name, "UNIX @" + shown);
    close(forger);
    close(unnamed);
}

// A process in a network namespace of its own: its socket is named from that namespace's
// records (the helper enters it only in a thread of its own, and stays in its own).
TEST(LiveObjectNamer, ASocketOfAnotherNetworkNamespace)
{
    if (geteuid() != 0) GTEST_SKIP() << "a network namespace of its own needs root";
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    if (child == 0) {
        int port = 0;
        int fd = -1;
        if (unshare(CLONE_NEWNET) == 0) {
            fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in any = {};
            any.sin_family = AF_INET;
            socklen_t length = sizeof any;
            if (bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0 &&
                listen(fd, 1) == 0 &&
                getsockname(fd, reinterpret_cast<sockaddr*>(&any), &length) == 0)
                port = ntohs(any.sin_port);
        }
        const int answer[2] = {fd, port};
        if (write(report[1], answer, sizeof answer) != sizeof answer) _exit(1);
        for (;;) pause();
    }
    close(report[1]);
    int answer[2] = {-1, 0};
    ASSERT_EQ(read(report[0], answer, sizeof answer), static_cast<ssize_t>(sizeof answer));
    close(report[0]);
    const auto ownNamespace = [] {
        char link[64] = {};
        return readlink("/proc/self/ns/net", link, sizeof link - 1) > 0 ? std::string(link) : "";
    };
    const std::string before = ownNamespace();

    TObjectNamer namer("/proc");
    std::string name;
    EXPECT_EQ(namer.Name(static_cast<uint32_t>(child), static_cast<uint32_t>(answer[0]), name),
              TNameResult::Named);
    EXPECT_EQ(name, "TCP 0.0.0.0:" + std::to_string(answer[1]) + " LISTEN");
    EXPECT_EQ(ownNamespace(), before);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// A deleted file whose path is too long for readlink to give back is still an open descriptor:
// it is there, unnamed, not gone.
TEST(LiveObjectNamer, ADescriptorThatCannotBeNamedIsThereUnnamed)
{
    TTempFolder folder;
    const int fd = OpenDeletedFileWithTooLongAPath(folder);
    ASSERT_GE(fd, 0);

    TObjectNamer namer("/proc");
    std::string name;
    EXPECT_EQ(namer.Name(static_cast<uint32_t>(getpid()), static_cast<uint32_t>(fd), name),
              TNameResult::Unnamed);
    EXPECT_EQ(namer.Name(static_cast<uint32_t>(getpid()), 1u << 30, name), TNameResult::Gone);
    close(fd);
}
