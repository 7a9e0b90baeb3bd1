// The Handles tab on the live machine: the helper started through the service manager, and a
// child that holds a known file, a pipe, a TCP listener and an eventfd open.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"
#include "program/kernel/FormatText.h"
#include "program/kernel/HandleTable.h"
#include "test_handles_live_fixture.h"

namespace {

// What the child holds open.
struct TChildDescriptors {
    int File = -1;
    int PipeRead = -1;
    int Listener = -1;
    int Event = -1;
    int Port = 0;
};

// A child that opens the descriptors, reports them and waits to be killed.
class TDescriptorChild {
public:
    explicit TDescriptorChild(const std::string& filePath)
    {
        int report[2];
        if (pipe(report) != 0)
            return;
        FPid = fork();
        if (FPid == 0) {
            close(report[0]);
            TChildDescriptors fds;
            fds.File = open(filePath.c_str(), O_RDONLY);
            int ends[2] = {-1, -1};
            if (pipe(ends) == 0)
                fds.PipeRead = ends[0];
            fds.Listener = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            socklen_t length = sizeof address;
            if (bind(fds.Listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                listen(fds.Listener, 1) == 0 &&
                getsockname(fds.Listener, reinterpret_cast<sockaddr*>(&address), &length) == 0)
                fds.Port = ntohs(address.sin_port);
            fds.Event = eventfd(0, 0);
            if (write(report[1], &fds, sizeof fds) != sizeof fds)
                _exit(1);
            for (;;)
                pause();
        }
        close(report[1]);
        if (FPid > 0 && read(report[0], &FDescriptors, sizeof FDescriptors) != sizeof FDescriptors)
            FDescriptors = TChildDescriptors();
        close(report[0]);
    }
    ~TDescriptorChild()
    {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
    }
    pid_t Pid() const { return FPid; }
    const TChildDescriptors& Descriptors() const { return FDescriptors; }

private:
    pid_t FPid = -1;
    TChildDescriptors FDescriptors;
};

class LiveHandles : public LiveKernelPages {
protected:
    // The row whose caption is the descriptor's, or null.
    static TListItem* RowOf(TCustomListView& list, int fd)
    {
        const AnsiString caption = FormatText("%04X", fd);
        for (int i = 0; i < list.Items().Count(); ++i)
            if (list.Items()[i]->Caption() == caption)
                return list.Items()[i];
        return nullptr;
    }
};

}  // namespace

TEST_F(LiveHandles, AChildsDescriptorsShowOnItsHandlesTab)
{
    const std::string known = Run / "known file.txt";
    WriteText(known, "known");
    TDescriptorChild child(known);
    const TChildDescriptors& fds = child.Descriptors();
    ASSERT_GT(child.Pid(), 0);
    ASSERT_GE(fds.File, 0);
    ASSERT_GE(fds.PipeRead, 0);
    ASSERT_GT(fds.Port, 0);
    ASSERT_GE(fds.Event, 0);

    std::vector<TProcessInfo> processes;
    processes.emplace_back(static_cast<DWORD>(child.Pid()));
    TListView list(nullptr);
    TCheckBox showUnnamed(nullptr);
    FillHandlesTab(&list, &showUnnamed, true, Driver, processes, 0);

    TListItem* file = RowOf(list, fds.File);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->SubItems().Get(0), "File");
    EXPECT_EQ(file->SubItems().Get(1), known);
    EXPECT_EQ(file->ImageIndex(), LINUX_OBJECT_TYPE_FILE);

    TListItem* pipe = RowOf(list, fds.PipeRead);
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->SubItems().Get(0), "Pipe");
    EXPECT_EQ(pipe->SubItems().Get(1).rfind("pipe:[", 0), 0u) << pipe->SubItems().Get(1);

    TListItem* listener = RowOf(list, fds.Listener);
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->SubItems().Get(0), "Socket");
    EXPECT_EQ(listener->SubItems().Get(1),
              "TCP 127.0.0.1:" + std::to_string(fds.Port) + " LISTEN");

    EXPECT_EQ(RowOf(list, fds.Event), nullptr) << "unnamed until the box is ticked";

    showUnnamed.SetChecked(true);
    chkShowUnnamedClick(&list, &showUnnamed, true, Driver, processes);
    TListItem* event = RowOf(list, fds.Event);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->SubItems().Get(0), "EventFd");
    EXPECT_EQ(event->SubItems().Get(1), "");
    EXPECT_NE(RowOf(list, fds.File), nullptr);

    for (const TPHandle& handle : processes[0].Handles)
        EXPECT_EQ(LinuxObjectProcess(handle.ObjectAddress), ULONG(child.Pid()))
            << "only the child's own descriptors";
}

TEST_F(LiveHandles, AProcessThatHasEndedShowsNoHandles)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    waitpid(pid, nullptr, 0);
    std::vector<TProcessInfo> processes;
    processes.emplace_back(static_cast<DWORD>(pid));
    TListView list(nullptr);
    TCheckBox showUnnamed(nullptr);
    showUnnamed.SetChecked(true);
    FillHandlesTab(&list, &showUnnamed, true, Driver, processes, 0);
    EXPECT_EQ(list.Items().Count(), 0);
}
