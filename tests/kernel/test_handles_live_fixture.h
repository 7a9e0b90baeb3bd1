// The live fixtures of the kernel pages: the helper, started through our service manager under
// a run folder of the test's own (so that other programs' helpers are left alone) and stopped
// again; a child that holds known descriptors open; the Handles row of a descriptor.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "tests/support/KernelFixtures.h"
#include "platform/linux/Device.h"
#include "platform/ui/ListView.h"
#include "program/kernel/DriverControl.h"
#include "shared/KvoLinuxHelper.h"
#include "platform/rtl/FormatText.h"

class LiveKernelPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "the service manager and the helper need root";
        RunRoot.emplace(Run / "run");
        DWORD error = 0;
        InstallAndOpenDriver(kDriverServiceName, VT_KVO_HELPER, Driver, error);
        ASSERT_NE(Driver, INVALID_HANDLE_VALUE) << "helper not started, error " << error;
    }
    void TearDown() override
    {
        if (Driver != INVALID_HANDLE_VALUE) CloseHandle(Driver);
        if (geteuid() == 0) RemoveDriverService(kDriverServiceName);
    }

    TTempFolder Run;
    std::optional<vlinux::ScopedRunRoot> RunRoot;
    HANDLE Driver = INVALID_HANDLE_VALUE;
};

// Sets a live fixture up and tears it down outside a test of its own, so that a test can see
// what it leaves behind for the next test of the same program.
template <class Fixture>
void SetUpAndTearDown()
{
    struct Probe : Fixture {
        void TestBody() override {}
        using Fixture::SetUp;
        using Fixture::TearDown;
    };
    Probe probe;
    probe.SetUp();
    probe.TearDown();
}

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
        if (pipe(report) != 0) return;
        FPid = fork();
        if (FPid == 0) {
            close(report[0]);
            TChildDescriptors fds;
            fds.File = open(filePath.c_str(), O_RDONLY);
            int ends[2] = {-1, -1};
            if (pipe(ends) == 0) fds.PipeRead = ends[0];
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
            if (write(report[1], &fds, sizeof fds) != sizeof fds) _exit(1);
            for (;;) pause();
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

// The row of the Handles list whose caption is the descriptor's, or null.
inline TListItem* HandleRowOf(TCustomListView& list, int fd)
{
    const AnsiString caption = FormatText("%04X", fd);
    for (int i = 0; i < list.Items().Count(); ++i)
        if (list.Items()[i]->Caption() == caption) return list.Items()[i];
    return nullptr;
}
