// The helper process's lifetime, run as the service manager runs it: the folder of its device,
// a stop while a client has stopped reading, and the end of the viewer that started it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/linux/Device.h"
#include "platform/linux/ServiceManagerProcess.h"
#include "program/kernel/DriverControl.h"
#include "shared/KvoLinuxHelper.h"
#include "shared/KvoProtocol.h"
#include "tests/support/KernelFixtures.h"

namespace {

// Kvo.sys --device PATH --ready-fd, started by the test: its pid and what it said when ready.
struct THelperRun {
    pid_t Pid = -1;
    std::string Answer;
};

THelperRun StartHelper(const std::string& device)
{
    int ready[2];
    THelperRun run;
    if (pipe2(ready, O_CLOEXEC) != 0) return run;
    run.Pid = fork();
    if (run.Pid == 0) {
        dup2(ready[1], 3);
        execl(VT_KVO_HELPER, VT_KVO_HELPER, "--device", device.c_str(), "--ready-fd", "3", nullptr);
        _exit(127);
    }
    close(ready[1]);
    char chunk[256];
    ssize_t got;
    while ((got = read(ready[0], chunk, sizeof chunk)) > 0) run.Answer.append(chunk, size_t(got));
    close(ready[0]);
    return run;
}

// Whether the process ends within timeoutMs (a bound far above what a prompt end takes).
bool EndsWithin(pid_t pid, int timeoutMs)
{
    const int pidFd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidFd < 0) return true;  // gone already
    pollfd watched{pidFd, POLLIN, 0};
    const bool ended = poll(&watched, 1, timeoutMs) > 0;
    close(pidFd);
    return ended;
}

int Connect(const std::string& device)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, device.c_str(), sizeof address.sun_path - 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    KvoFrameReply greeting{};
    if (recv(fd, &greeting, sizeof greeting, MSG_WAITALL) != sizeof greeting ||
        greeting.Status != KVO_STATUS_SUCCESS) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

TEST(HelperLifetime, ItsDeviceFolderIsItsOwnOrFreshAndNeverChanged)
{
    if (geteuid() != 0) GTEST_SKIP() << "the helper's folders are root's";
    TTempFolder folder;
    const struct {
        const char* Name;
        mode_t Mode;  // 0: the folder does not exist yet
        bool Starts;
    } cases[] = {
        {"fresh", 0, true},
        {"own", 0700, true},
        {"shared", 01777, false},
        {"readable", 0755, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string dir = folder / c.Name;
        if (c.Mode) {
            ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
            ASSERT_EQ(chmod(dir.c_str(), c.Mode), 0);
        }
        const THelperRun run = StartHelper(dir + "/Kvo");
        ASSERT_GT(run.Pid, 0);
        EXPECT_EQ(run.Answer == std::string(1, KVO_LINUX_READY), c.Starts) << run.Answer;
        if (c.Starts) kill(run.Pid, SIGTERM);
        waitpid(run.Pid, nullptr, 0);
        struct stat info;
        ASSERT_EQ(stat(dir.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.Mode ? c.Mode : 0700u);
    }
}

TEST(HelperLifetime, EndsAtOnceOnSigtermWhileAClientHasStoppedReading)
{
    if (geteuid() != 0) GTEST_SKIP() << "the helper's folders are root's";
    TTempFolder folder;
    const std::string device = folder / "devices/Kvo";
    const THelperRun run = StartHelper(device);
    ASSERT_EQ(run.Answer, std::string(1, KVO_LINUX_READY));
    const int client = Connect(device);
    ASSERT_GE(client, 0);
    const int small = 4096;
    setsockopt(client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // Requests whose replies are never read, until the helper takes no more of them: it is then
    // waiting to send a reply.
    KvoFrameRequest request{};
    request.Magic = KVO_FRAME_REQUEST_MAGIC;
    request.Version = KVO_FRAME_VERSION;
    request.Code = 0;  // no such request: a short refusal each
    for (;;) {
        pollfd writable{client, POLLOUT, 0};
        if (poll(&writable, 1, 1000) == 0) break;
        ASSERT_EQ(send(client, &request, sizeof request, MSG_DONTWAIT | MSG_NOSIGNAL),
                  static_cast<ssize_t>(sizeof request));
    }
    kill(run.Pid, SIGTERM);
    // Its bound for a client that stopped reading is 5 seconds: an end within 3 did not wait.
    EXPECT_TRUE(EndsWithin(run.Pid, 3000));
    kill(run.Pid, SIGKILL);
    waitpid(run.Pid, nullptr, 0);
    close(client);
    struct stat info;
    EXPECT_NE(stat(device.c_str(), &info), 0) << "the device was left behind";
}

TEST(HelperLifetime, EndsWithTheViewerThatStartedItAlsoOneThatCrashed)
{
    if (geteuid() != 0) GTEST_SKIP() << "the service manager needs root";
    TTempFolder folder;
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t viewer = fork();
    if (viewer == 0) {
        // A viewer that starts its helper and dies without a word.
        const vlinux::ScopedRunRoot runRoot(folder / "run");
        HANDLE handle = INVALID_HANDLE_VALUE;
        DWORD error = 0;
        InstallAndOpenDriver(kDriverServiceName, VT_KVO_HELPER, handle, error);
        std::string text;
        std::FILE* file = std::fopen((folder / "run/services/Kvo/state").c_str(), "r");
        char line[64] = {};
        if (file && std::fgets(line, sizeof line, file)) text = line;
        if (file) std::fclose(file);
        const pid_t helper = static_cast<pid_t>(std::atoi(text.c_str()));
        if (write(report[1], &helper, sizeof helper) != sizeof helper) _exit(1);
        kill(getpid(), SIGKILL);  // dies as a crash does: no teardown runs
        _exit(1);
    }
    close(report[1]);
    pid_t helper = 0;
    ASSERT_EQ(read(report[0], &helper, sizeof helper), static_cast<ssize_t>(sizeof helper));
    close(report[0]);
    waitpid(viewer, nullptr, 0);
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(EndsWithin(helper, 10000)) << "the helper runs on as an orphan";
    kill(helper, SIGKILL);
    const vlinux::ScopedRunRoot runRoot(folder / "run");
    RemoveDriverService(kDriverServiceName);
}

// The second viewer's side: run by the test below in a process of its own.
TEST(SecondViewer, FindsTheDeviceBusyAndStopsNothing)
{
    const char* root = std::getenv("VT_SECOND_VIEWER_RUN_ROOT");
    if (!root) GTEST_SKIP() << "run by HelperLifetime.ASecondViewerFindsTheDeviceBusy...";
    const vlinux::ScopedRunRoot runRoot(root);
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    InstallAndOpenDriver(kDriverServiceName, VT_KVO_HELPER, handle, error);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(RemoveDriverService(kDriverServiceName));
}

TEST(HelperLifetime, ASecondViewerFindsTheDeviceBusyAndLeavesTheFirstOnesHelperAlone)
{
    if (geteuid() != 0) GTEST_SKIP() << "the service manager needs root";
    TTempFolder folder;
    const vlinux::ScopedRunRoot runRoot(folder / "run");
    HANDLE first = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    InstallAndOpenDriver(kDriverServiceName, VT_KVO_HELPER, first, error);
    ASSERT_NE(first, INVALID_HANDLE_VALUE) << error;

    // The second viewer, a program of its own (this one again), comes and goes as a viewer does.
    const pid_t second = fork();
    if (second == 0) {
        setenv("VT_SECOND_VIEWER_RUN_ROOT", vlinux::RunRoot().c_str(), 1);
        execl("/proc/self/exe", "test_kvo_linux", "--gtest_filter=SecondViewer.*", nullptr);
        _exit(127);
    }
    int status = -1;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_EQ(status, 0) << "the second viewer did not find the device busy, or stopped it";

    // The first viewer's helper still answers it (a refusal is an answer; a lost connection
    // is not).
    DWORD count = 0, returned = 0;
    const bool answered = DeviceIoControl(first, IOCTL_GET_SERVICE_COUNT, nullptr, 0, &count,
                                          sizeof count, &returned, nullptr);
    EXPECT_TRUE(answered || GetLastError() != static_cast<DWORD>(EPIPE));
    CloseHandle(first);
    EXPECT_TRUE(RemoveDriverService(kDriverServiceName));

    // And the next viewer starts afresh.
    HANDLE next = INVALID_HANDLE_VALUE;
    InstallAndOpenDriver(kDriverServiceName, VT_KVO_HELPER, next, error);
    EXPECT_NE(next, INVALID_HANDLE_VALUE) << error;
    if (next != INVALID_HANDLE_VALUE) CloseHandle(next);
    EXPECT_TRUE(RemoveDriverService(kDriverServiceName));
}

TEST(HelperLifetime, AnOpenDeviceTellsWhenItsHelperHasGone)
{
    if (geteuid() != 0) GTEST_SKIP() << "the service manager needs root";
    TTempFolder folder;
    const vlinux::ScopedRunRoot runRoot(folder / "run");
    HANDLE device = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    InstallAndOpenDriver(kDriverServiceName, VT_KVO_HELPER, device, error);
    ASSERT_NE(device, INVALID_HANDLE_VALUE) << error;
    EXPECT_FALSE(vlinux::DeviceLost(device));

    // Stopped from outside the window, as by another administrator.
    std::FILE* file = std::fopen((folder / "run/services/Kvo/state").c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[64] = {};
    ASSERT_NE(std::fgets(line, sizeof line, file), nullptr);
    std::fclose(file);
    const pid_t helper = static_cast<pid_t>(std::atoi(line));
    ASSERT_EQ(kill(helper, SIGTERM), 0);
    EXPECT_TRUE(EndsWithin(helper, 10000));
    EXPECT_TRUE(vlinux::DeviceLost(device));
    // It was our child: asking after its service reaps it, so no zombie stays.
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr);
    SC_HANDLE service = OpenServiceA(manager, kDriverServiceName, SERVICE_QUERY_STATUS);
    ASSERT_NE(service, nullptr);
    SERVICE_STATUS status{};
    EXPECT_TRUE(QueryServiceStatus(service, &status));
    EXPECT_NE(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    CloseServiceHandle(service);
    CloseServiceHandle(manager);
    EXPECT_NE(kill(helper, 0), 0) << "the helper was left a zombie";
    CloseHandle(device);
    RemoveDriverService(kDriverServiceName);
}
