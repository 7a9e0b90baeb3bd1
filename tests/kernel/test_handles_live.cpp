// The Handles tab on the live machine: the helper started through the service manager, and a
// child that holds a known file, a pipe, a TCP listener and an eventfd open.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"
#include "program/app/HandlesTab.h"
#include "program/sysinfo/LocalPSAPI.h"
#include "shared/KvoProtocol.h"
#include "test_handles_live_fixture.h"

// Compares the Handles tab with descriptors that a real child process is known to hold. The base
// fixture starts the helper and supplies Driver, and skips the tests without root.
// TDescriptorChild reports its descriptor numbers through a pipe, FillHandlesTab reads the
// process's record into the list, and HandleRowOf finds a descriptor's row by its caption. The
// other tests cover pids that no longer stand for the recorded process.
class LiveHandles : public LiveKernelPages {};

// The tests of a program share one process when it runs whole: a fixture that moved the run
// root puts it back as it goes, so a later test's helper is found where it expects it.
TEST(LiveKernelPagesScope, PutsTheRunRootBack)
{
    SetUpAndTearDown<LiveKernelPages>();
    EXPECT_EQ(vlinux::RunRoot(), KVO_LINUX_RUN_ROOT);
}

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

    TListItem* file = HandleRowOf(list, fds.File);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->SubItems().Get(0), "File");
    EXPECT_EQ(file->SubItems().Get(1), known);
    EXPECT_EQ(file->ImageIndex(), LINUX_OBJECT_TYPE_FILE);

    TListItem* pipe = HandleRowOf(list, fds.PipeRead);
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(pipe->SubItems().Get(0), "Pipe");
    EXPECT_EQ(pipe->SubItems().Get(1).rfind("pipe:[", 0), 0u) << pipe->SubItems().Get(1);

    TListItem* listener = HandleRowOf(list, fds.Listener);
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->SubItems().Get(0), "Socket");
    EXPECT_EQ(listener->SubItems().Get(1), "TCP 127.0.0.1:" + std::to_string(fds.Port) + " LISTEN");

    EXPECT_EQ(HandleRowOf(list, fds.Event), nullptr) << "unnamed until the box is ticked";

    showUnnamed.SetChecked(true);
    chkShowUnnamedClick(&list, &showUnnamed, true, Driver, processes);
    TListItem* event = HandleRowOf(list, fds.Event);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->SubItems().Get(0), "EventFd");
    EXPECT_EQ(event->SubItems().Get(1), "");
    EXPECT_NE(HandleRowOf(list, fds.File), nullptr);

    for (const TPHandle& handle : processes[0].Handles)
        EXPECT_EQ(KvoReferenceProcess(handle.ObjectAddress), ULONG(child.Pid()))
            << "only the child's own descriptors";
}

TEST_F(LiveHandles, AProcessThatHasEndedShowsNoHandles)
{
    pid_t pid = fork();
    if (pid == 0) _exit(0);
    waitpid(pid, nullptr, 0);
    std::vector<TProcessInfo> processes;
    processes.emplace_back(static_cast<DWORD>(pid));
    TListView list(nullptr);
    TCheckBox showUnnamed(nullptr);
    showUnnamed.SetChecked(true);
    FillHandlesTab(&list, &showUnnamed, true, Driver, processes, 0);
    EXPECT_EQ(list.Items().Count(), 0);
}

TEST_F(LiveHandles, ARecordOfAnotherProcessWithTheSamePidShowsNoHandles)
{
    const std::string known = Run / "known.txt";
    WriteText(known, "known");
    TDescriptorChild child(known);
    ASSERT_GT(child.Pid(), 0);
    TLocalPSAPI provider;
    TProcessInfo live(provider, DWORD(child.Pid()));
    ASSERT_NE(live.CreationTime, 0);

    // Two copies with the same pid, of which only the second has its creation time changed, so
    // that alone can explain a different result.
    std::vector<TProcessInfo> processes(2, live);
    processes[1].CreationTime -= 10000000;  // the record of a process that started a second earlier
    TListView list(nullptr);
    TCheckBox showUnnamed(nullptr);
    FillHandlesTab(&list, &showUnnamed, true, Driver, processes, 1);
    EXPECT_EQ(list.Items().Count(), 0);
    EXPECT_TRUE(processes[1].Handles.empty());

    // The unchanged copy still shows the file, which proves that the child was alive and readable
    // when the other copy gave nothing.
    FillHandlesTab(&list, &showUnnamed, true, Driver, processes, 0);
    EXPECT_NE(HandleRowOf(list, child.Descriptors().File), nullptr);
}

TEST_F(LiveHandles, ADescriptorThatCannotBeNamedShowsUnnamed)
{
    TTempFolder folder;
    const int fd = OpenDeletedFileWithTooLongAPath(folder);
    ASSERT_GE(fd, 0);
    std::vector<TProcessInfo> processes;
    processes.emplace_back(static_cast<DWORD>(getpid()));
    TListView list(nullptr);
    TCheckBox showUnnamed(nullptr);
    FillHandlesTab(&list, &showUnnamed, true, Driver, processes, 0);
    EXPECT_EQ(HandleRowOf(list, fd), nullptr) << "unnamed until the box is ticked";

    showUnnamed.SetChecked(true);
    chkShowUnnamedClick(&list, &showUnnamed, true, Driver, processes);
    TListItem* row = HandleRowOf(list, fd);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->SubItems().Get(0), "File");
    EXPECT_EQ(row->SubItems().Get(1), "");
    close(fd);
}
