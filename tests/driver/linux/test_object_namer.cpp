// The helper's object names across requests: it keeps the directory of the process it last
// named, so these cases check that nothing of one process ever answers for another, and that a
// descriptor is read afresh on every request.
#include <gtest/gtest.h>

#include <unistd.h>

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
