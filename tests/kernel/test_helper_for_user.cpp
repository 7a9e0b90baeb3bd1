// The helper started for one user, as pkexec starts it (as root, with PKEXEC_UID naming the user
// who authenticated): that user is served, root is served, every other user is refused, the
// socket's folder is that user's alone, and the helper stops when that user's connection ends.
// Also the notices the viewer shows when the helper is missing. The live cases need root.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/linux/DeviceServer.h"
#include "platform/linux/Device.h"
#include "platform/linux/ServiceManagerProcess.h"
#include "platform/linux/UserHelperStart.h"
#include "program/app/DriverNotice.h"
#include "program/kernel/DriverControl.h"
#include "tests/support/AsUser.h"
#include "shared/KvoLinuxHelper.h"
#include "shared/KvoProtocol.h"

namespace {

const char* const kHelper = VT_KVO_HELPER;

// Two users nobody on this machine has: the one the helper is started for, and another.
uid_t ServedUser()
{
    return 2000000000u + static_cast<uid_t>(getpid() % 100000) * 2;
}
uid_t OtherUser()
{
    return ServedUser() + 1;
}

std::string UserFolder(uid_t uid)
{
    return KVO_LINUX_RUN_ROOT "/" KVO_LINUX_USER_FOLDERS "/" + std::to_string(uid);
}

// A helper started the way pkexec starts it, with what it wrote on its standard output.
struct TStartedHelper {
    pid_t Pid = -1;
    int PidFd = -1;
    std::string Said;
};

TStartedHelper StartForUser(const std::vector<std::string>& arguments,
                            const std::vector<std::string>& environment)
{
    int out[2];
    EXPECT_EQ(pipe2(out, O_CLOEXEC), 0);
    TStartedHelper helper;
    helper.Pid = fork();
    if (helper.Pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDERR_FILENO);
        std::vector<std::string> words = {kHelper};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv, envp;
        for (std::string& word : words) argv.push_back(&word[0]);
        argv.push_back(nullptr);
        std::vector<std::string> env = environment;
        for (std::string& entry : env) envp.push_back(&entry[0]);
        envp.push_back(nullptr);
        execve(kHelper, argv.data(), envp.data());
        _exit(127);
    }
    close(out[1]);
    helper.PidFd = static_cast<int>(syscall(SYS_pidfd_open, helper.Pid, 0));
    char chunk[256];
    ssize_t got;
    // Until the ready byte, or the end of a helper that refused to start.
    while ((got = read(out[0], chunk, sizeof chunk)) > 0) {
        helper.Said.append(chunk, static_cast<size_t>(got));
        if (helper.Said[0] == KVO_LINUX_READY) break;
    }
    close(out[0]);
    return helper;
}

// Whether the helper ended (within a generous bound), and its exit status.
bool Ended(TStartedHelper& helper, int& exitStatus)
{
    pollfd watched{helper.PidFd, POLLIN, 0};
    if (poll(&watched, 1, 20000) != 1) return false;
    int status = 0;
    if (waitpid(helper.Pid, &status, 0) != helper.Pid) return false;
    close(helper.PidFd);
    helper.PidFd = -1;
    exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return true;
}

void Stop(TStartedHelper& helper)
{
    if (helper.PidFd < 0) return;
    syscall(SYS_pidfd_send_signal, helper.PidFd, SIGTERM, nullptr, 0);
    int status;
    Ended(helper, status);
}

// Connects to the socket and reads the greeting: the connect's errno, or 0 with the status.
int Connect(const std::string& path, int32_t& greeting, int& fd)
{
    fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        close(fd);
        fd = -1;
        return error;
    }
    KvoFrameReply reply{};
    greeting = 1;
    if (recv(fd, &reply, sizeof reply, MSG_WAITALL) == sizeof reply &&
        reply.Magic == KVO_FRAME_REPLY_MAGIC)
        greeting = reply.Status;
    return 0;
}

class HelperForUser : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "starting the helper as pkexec does needs root";
    }
    void TearDown() override
    {
        Stop(helper);
        rmdir(UserFolder(ServedUser()).c_str());
    }
    TStartedHelper helper;
};

}  // namespace

TEST_F(HelperForUser, ServesThatUserAndRootRefusesOthersAndStopsWithTheUsersConnection)
{
    const uid_t user = ServedUser();
    helper = StartForUser({KVO_LINUX_FOR_USER_OPTION}, {"PKEXEC_UID=" + std::to_string(user)});
    ASSERT_EQ(helper.Said, std::string(1, KVO_LINUX_READY));
    const std::string socketPath = UserFolder(user) + "/" KVO_SERVICE_NAME;

    // The folder is the user's, closed to everyone else; the folders above belong to root.
    struct stat info;
    ASSERT_EQ(lstat(UserFolder(user).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_uid, user);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    for (const char* above : {KVO_LINUX_RUN_ROOT, KVO_LINUX_RUN_ROOT "/" KVO_LINUX_USER_FOLDERS}) {
        ASSERT_EQ(lstat(above, &info), 0) << above;
        EXPECT_EQ(info.st_uid, 0u) << above;
        EXPECT_EQ(info.st_mode & 07777, 0755u) << above;
    }
    ASSERT_EQ(lstat(socketPath.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));

    // Another user cannot reach the socket at all, nor open the device as its own.
    EXPECT_EQ(AsUser(OtherUser(),
                     [&] {
                         int32_t greeting;
                         int fd;
                         if (Connect(socketPath, greeting, fd) != EACCES) return 1;
                         return OpenDriverDevice(kDriverServiceName) == INVALID_HANDLE_VALUE ? 0
                                                                                             : 2;
                     }),
              0);
    // Nor is it served where the folder lets it through: the helper checks the peer itself.
    ASSERT_EQ(chmod(UserFolder(user).c_str(), 0711), 0);
    EXPECT_EQ(AsUser(OtherUser(),
                     [&] {
                         int32_t greeting = 0;
                         int fd;
                         if (Connect(socketPath, greeting, fd) != 0) return 1;
                         close(fd);
                         return greeting == KVO_STATUS_ACCESS_DENIED ? 0 : 2;
                     }),
              0);
    ASSERT_EQ(chmod(UserFolder(user).c_str(), 0700), 0);

    // Root is served, and its leaving does not stop the helper.
    int32_t greeting = 0;
    int fd = -1;
    ASSERT_EQ(Connect(socketPath, greeting, fd), 0);
    EXPECT_EQ(greeting, KVO_STATUS_SUCCESS);
    close(fd);
    pollfd watched{helper.PidFd, POLLIN, 0};
    EXPECT_EQ(poll(&watched, 1, 200), 0) << "the helper ended when root left";

    // The user opens the device as the viewer does, asks it something, and leaves.
    EXPECT_EQ(AsUser(user,
                     [] {
                         const HANDLE device = OpenDriverDevice(kDriverServiceName);
                         if (device == INVALID_HANDLE_VALUE) return 1;
                         DWORD count = 0, returned = 0;
                         DeviceIoControl(device, IOCTL_GET_SERVICE_COUNT, nullptr, 0, &count,
                                         sizeof count, &returned, nullptr);
                         // Answered, with the count or the kernel's refusal: either is a reply.
                         const NTSTATUS status = vlinux::LastDeviceStatus();
                         CloseHandle(device);
                         return status == KVO_STATUS_SUCCESS || status == KVO_STATUS_NOT_SUPPORTED
                                    ? 0
                                    : 2;
                     }),
              0);
    int exitStatus = -1;
    ASSERT_TRUE(Ended(helper, exitStatus)) << "the helper did not stop with the user's connection";
    EXPECT_EQ(exitStatus, 0);
    EXPECT_NE(lstat(socketPath.c_str(), &info), 0);
    EXPECT_NE(lstat(UserFolder(user).c_str(), &info), 0) << "the user's folder was left";
}

TEST_F(HelperForUser, RefusesToStartWithoutAUserOrWithOtherOptions)
{
    struct Case {
        std::vector<std::string> Arguments;
        std::vector<std::string> Environment;
        const char* Said;
    };
    const Case cases[] = {
        {{KVO_LINUX_FOR_USER_OPTION}, {}, "PKEXEC_UID names no user\n"},
        {{KVO_LINUX_FOR_USER_OPTION}, {"PKEXEC_UID="}, "PKEXEC_UID names no user\n"},
        {{KVO_LINUX_FOR_USER_OPTION}, {"PKEXEC_UID=12x"}, "PKEXEC_UID names no user\n"},
        {{KVO_LINUX_FOR_USER_OPTION}, {"PKEXEC_UID=-5"}, "PKEXEC_UID names no user\n"},
        {{KVO_LINUX_FOR_USER_OPTION, "--device", "/tmp/elsewhere"},
         {"PKEXEC_UID=1000"},
         "--for-user takes no other option\n"},
        {{KVO_LINUX_FOR_USER_OPTION, "--proc-root", "/tmp"},
         {"PKEXEC_UID=1000"},
         "--for-user takes no other option\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Said);
        helper = StartForUser(c.Arguments, c.Environment);
        EXPECT_EQ(helper.Said, c.Said);
        int exitStatus = -1;
        ASSERT_TRUE(Ended(helper, exitStatus));
        EXPECT_EQ(exitStatus, 1);
    }
}

TEST(HelperPeers, RootAndTheServedUserOnly)
{
    const struct {
        uid_t Peer;
        uid_t Served;
        bool May;
    } cases[] = {
        {0, 1000, true}, {1000, 1000, true}, {1001, 1000, false}, {0, 0, true}, {1000, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PeerMayUseDevice(c.Peer, c.Served), c.May) << c.Peer << " served " << c.Served;
}

TEST(PkexecOutcome, ExitStatusAndErrorTextTellWhatHappened)
{
    using vlinux::UserHelperOutcome;
    const struct {
        int Status;
        const char* ErrorText;
        UserHelperOutcome Outcome;
        const char* Reason;
    } cases[] = {
        {126, "", UserHelperOutcome::Dismissed, "pkexec ended with status 126"},
        {127,
         "Error executing command as another user: Not authorized\n\nThis incident has been "
         "reported.\n",
         UserHelperOutcome::Refused, "Not authorized"},
        {127, "Error executing command as another user: No authentication agent found.\n",
         UserHelperOutcome::NoAgent, "No authentication agent found."},
        {127,
         "Error creating textual authentication agent: Error opening current controlling "
         "terminal for the process (`/dev/tty'): No such device or address\n",
         UserHelperOutcome::NoAgent, "No such device or address"},
        {127, "Cannot run program /x: No such file or directory\n", UserHelperOutcome::Failed,
         "No such file or directory"},
        {1, "", UserHelperOutcome::Failed, "pkexec ended with status 1"},
        // No system bus, or no polkit daemon on it.
        {127,
         "Error getting authority: Error initializing authority: Could not connect: No such "
         "file or directory\n",
         UserHelperOutcome::NoPolkit, "No such file or directory"},
        {127,
         "Error getting authority: Error initializing authority: "
         "GDBus.Error:org.freedesktop.DBus.Error.ServiceUnknown: The name "
         "org.freedesktop.PolicyKit1 was not provided by any .service files\n",
         UserHelperOutcome::NoPolkit,
         "The name org.freedesktop.PolicyKit1 was not provided by any .service files"},
    };
    for (const auto& c : cases) {
        const vlinux::UserHelperStart start = vlinux::PkexecOutcome(c.Status, c.ErrorText);
        EXPECT_EQ(start.Outcome, c.Outcome) << c.ErrorText;
        EXPECT_EQ(start.Reason, c.Reason) << c.ErrorText;
    }
}

TEST(MissingDriverNotice, SaysWhatToDoAndWhyTheHelperDidNotStart)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to be both root and another user";
    // Unprivileged: the helper needs root; authenticating is offered where pkexec is.
    EXPECT_EQ(AsUser(OtherUser(),
                     [] {
                         const TDriverNotice notice = MissingDriverNotice(ERROR_ACCESS_DENIED);
                         const bool pkexec = vlinux::CanAuthenticateToStartHelper();
                         const AnsiString expected =
                             pkexec ? "Kernel views need root: choose Computer > Authenticate "
                                      "to start the helper, or start Vantorel with sudo"
                                    : "Kernel views need root: start Vantorel with sudo";
                         return notice.Status == expected && notice.CanAuthenticate == pkexec ? 0
                                                                                              : 1;
                     }),
              0);

    // Root: the reason of the failed start, in a few words.
    char folder[] = "/tmp/vt-notice-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const vlinux::ScopedRunRoot runRoot(std::string(folder) + "/run");
    const std::string missing = std::string(folder) + "/Kvo.sys";
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    InstallAndOpenDriver(kDriverServiceName, missing, handle, error);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    TDriverNotice notice = MissingDriverNotice(error);
    EXPECT_EQ(notice.Status, "Kernel views are missing: the helper did not start (" + missing +
                                 ": No such file or directory)");
    EXPECT_FALSE(notice.CanAuthenticate);

    // A helper that cannot set its device up says why, and the notice carries it.
    const std::string blocker = vlinux::DeviceFolder();
    mkdir(vlinux::RunRoot().c_str(), 0755);
    std::FILE* file = std::fopen(blocker.c_str(), "w");  // a file where its folder should be
    ASSERT_NE(file, nullptr);
    std::fclose(file);
    RemoveDriverService(kDriverServiceName);
    InstallAndOpenDriver(kDriverServiceName, kHelper, handle, error);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    notice = MissingDriverNotice(error);
    EXPECT_EQ(notice.Status, "Kernel views are missing: the helper did not start (" + blocker +
                                 " is not a folder of ours)");
    RemoveDriverService(kDriverServiceName);
    std::system(("rm -rf " + std::string(folder)).c_str());
}

namespace {

bool PolkitDaemonRuns()
{
    DIR* proc = opendir("/proc");
    bool found = false;
    while (dirent* entry = proc ? readdir(proc) : nullptr) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
        std::FILE* comm =
            std::fopen((std::string("/proc/") + entry->d_name + "/comm").c_str(), "r");
        if (!comm) continue;
        char name[32] = {};
        found = std::fgets(name, sizeof name, comm) && std::strcmp(name, "polkitd\n") == 0;
        std::fclose(comm);
        if (found) break;
    }
    if (proc) closedir(proc);
    return found;
}

}  // namespace

// The start through pkexec where polkit runs: with no authentication agent in the session (as in
// this test), pkexec refuses and the viewer is told so; no helper is left behind.
TEST(PkexecLaunch, WithoutAnAgentTheViewerIsToldAndNothingStays)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the start as another user";
    if (!vlinux::CanAuthenticateToStartHelper()) GTEST_SKIP() << "pkexec is not installed";
    if (!PolkitDaemonRuns())
        GTEST_SKIP() << "no polkit daemon runs here: the start through pkexec is not checked";
    const uid_t nobody = 65534;
    EXPECT_EQ(AsUser(nobody,
                     [] {
                         const vlinux::UserHelperStart start = vlinux::StartHelperForUser(kHelper);
                         std::fprintf(stderr, "pkexec's answer: %s\n", start.Reason.c_str());
                         return start.Outcome == vlinux::UserHelperOutcome::NoAgent ||
                                        start.Outcome == vlinux::UserHelperOutcome::Refused
                                    ? 0
                                    : 1;
                     }),
              0);
    struct stat info;
    EXPECT_NE(lstat(UserFolder(nobody).c_str(), &info), 0) << "a helper was left for nobody";
}

// Where polkit does not run (no system bus, or no daemon on it, as in many containers), the
// Authenticate command says so instead of naming a file that is missing.
TEST(PkexecLaunch, WithoutPolkitTheViewerSaysSo)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run the start as another user";
    if (!vlinux::CanAuthenticateToStartHelper()) GTEST_SKIP() << "pkexec is not installed";
    if (PolkitDaemonRuns()) GTEST_SKIP() << "polkit runs here";
    EXPECT_EQ(AsUser(kNobodyUid,
                     [] {
                         HANDLE handle = INVALID_HANDLE_VALUE;
                         const AnsiString status = ::StartHelperForUser(kHelper, handle);
                         std::fprintf(stderr, "status: %s\n", status.c_str());
                         return status == "Authentication needs polkit, which does not run "
                                          "here (no system bus or no polkit daemon): kernel "
                                          "views stay missing (start Vantorel with sudo)" &&
                                        handle == INVALID_HANDLE_VALUE
                                    ? 0
                                    : 1;
                     }),
              0);
}

// The viewer finds its helper beside itself (the build folder), else where the package puts it.
TEST(InstalledDriverPath, BesideTheProgramElseInTheLibexecFolder)
{
    char folder[] = "/tmp/vt-layout-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string root = folder;
    for (const char* sub : {"/usr", "/usr/bin", "/usr/libexec", "/usr/libexec/vantorel", "/build"})
        ASSERT_EQ(mkdir((root + sub).c_str(), 0755), 0) << sub;
    for (const char* file : {"/usr/libexec/vantorel/Kvo.sys", "/build/Kvo.sys"}) {
        std::FILE* made = std::fopen((root + file).c_str(), "w");
        ASSERT_NE(made, nullptr);
        std::fclose(made);
    }
    const struct {
        const char* Program;
        const char* Helper;
    } cases[] = {
        {"/build/vantorel", "/build/Kvo.sys"},                          // beside it
        {"/usr/bin/vantorel", "/usr/bin/../libexec/vantorel/Kvo.sys"},  // installed
        {"/opt/vantorel", "/opt/Kvo.sys"},  // neither: beside it, as ever
    };
    for (const auto& c : cases)
        EXPECT_EQ(InstalledDriverPath(root + c.Program), root + c.Helper) << c.Program;
    std::system(("rm -rf " + root).c_str());
}
