// End to end on the live machine: the helper Kvo.sys started through our service manager, asked
// through the device, stopped and removed. Needs root (the service manager does).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <fstream>
#include <map>

#include "tests/support/KernelFixtures.h"
#include "driver/linux/KernelSymbols.h"
#include "platform/ProcessHelpers.h"
#include "platform/Win32.h"
#include "platform/linux/Device.h"
#include "platform/linux/ServiceManager.h"
#include "program/kernel/DriverControl.h"
#include "shared/KvoLinuxHelper.h"
#include "shared/KvoProtocol.h"
#include "shared/LinuxServiceNames.h"

namespace {

const char* const kHelper = VT_KVO_HELPER;

bool Exists(const std::string& path)
{
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

class LiveHelper : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "the service manager needs root";
        vlinux::SetRunRoot(folder.Path() + "/run");
    }
    void TearDown() override
    {
        if (device != INVALID_HANDLE_VALUE) CloseHandle(device);
        if (geteuid() == 0) RemoveDriverService(kDriverServiceName);
        vlinux::SetRunRoot(KVO_LINUX_RUN_ROOT);
    }
    void Install()
    {
        DWORD error = 0;
        EXPECT_EQ(InstallAndOpenDriver(kDriverServiceName, kHelper, device, error), 0);
        ASSERT_NE(device, INVALID_HANDLE_VALUE) << "error " << error;
    }
    std::string SocketPath() const { return vlinux::DeviceSocketPath(kDriverServiceName); }

    TTempFolder folder;
    HANDLE device = INVALID_HANDLE_VALUE;
};

std::u16string QueryName(HANDLE device, ULONG_PTR object, BOOL& ok)
{
    char16_t name[1024];
    DWORD bytes = 0;
    ok = DeviceIoControl(device, IOCTL_QUERY_OBJECT_NAME, &object, sizeof object, name,
                         KVO_NAME_CLIENT_BUFFER, &bytes, nullptr);
    return std::u16string(name, bytes / 2);
}

std::u16string Utf16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

uint16_t PortOf(int fd)
{
    sockaddr_in address{};
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// A child holding known descriptors at 20 and up until it is killed.
struct TChild {
    pid_t Pid = -1;
    std::string FilePath;
    ino_t PipeInode = 0;
    uint16_t ListenPort = 0, ClientPort = 0;

    void Start(const std::string& folder)
    {
        FilePath = folder + "/known file.txt";
        WriteText(FilePath, "known");
        const int file = open(FilePath.c_str(), O_RDONLY);
        int ends[2];
        ASSERT_EQ(pipe(ends), 0);
        struct stat info;
        fstat(ends[0], &info);
        PipeInode = info.st_ino;
        const int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(listen(listener, 4), 0);
        ListenPort = PortOf(listener);
        const int client = socket(AF_INET, SOCK_STREAM, 0);
        address.sin_port = htons(ListenPort);
        ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ClientPort = PortOf(client);
        const int event = eventfd(0, 0);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        Pid = fork();
        ASSERT_GE(Pid, 0);
        if (Pid == 0) {
            dup2(file, 20);
            dup2(ends[0], 21);
            dup2(listener, 22);
            dup2(client, 23);
            dup2(event, 24);
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1) _exit(1);
            for (;;) pause();
        }
        char byte;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        for (int fd : {file, ends[0], ends[1], listener, client, event, ready[0], ready[1]})
            close(fd);
    }
    ~TChild()
    {
        if (Pid > 0) {
            kill(Pid, SIGKILL);
            waitpid(Pid, nullptr, 0);
        }
    }
};

std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> HandlesOf(pid_t pid)
{
    std::vector<unsigned char> buffer(256);
    for (;;) {
        ULONG needed = 0;
        const NTSTATUS status = QueryProcessHandles(static_cast<DWORD>(pid), buffer.data(),
                                                    static_cast<ULONG>(buffer.size()), &needed);
        if (status != STATUS_INFO_LENGTH_MISMATCH) {
            EXPECT_EQ(status, STATUS_SUCCESS);
            break;
        }
        buffer.resize(needed);
    }
    const auto* table = reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(buffer.data());
    return {table->Handles, table->Handles + table->NumberOfHandles};
}

// A raw connection to the device socket: the greeting's status, or 1 when none came.
int ConnectRaw(const std::string& path, int32_t& greeting)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    greeting = 1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    KvoFrameReply reply{};
    if (recv(fd, &reply, sizeof reply, MSG_WAITALL) == sizeof reply &&
        reply.Magic == KVO_FRAME_REPLY_MAGIC)
        greeting = reply.Status;
    return fd;
}

KvoFrameReply Exchange(int fd, const std::string& bytes)
{
    EXPECT_EQ(send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
    KvoFrameReply reply{};
    if (recv(fd, &reply, sizeof reply, MSG_WAITALL) != sizeof reply) reply.Magic = 0;
    std::vector<char> rest(reply.Information);
    if (!rest.empty()) recv(fd, rest.data(), rest.size(), MSG_WAITALL);
    return reply;
}

std::string Header(uint32_t code, uint32_t input, uint32_t output,
                   uint16_t version = KVO_FRAME_VERSION)
{
    KvoFrameRequest header{KVO_FRAME_REQUEST_MAGIC, version, 0, code, input, output};
    return std::string(reinterpret_cast<const char*>(&header), sizeof header);
}

bool ConnectionEnded(int fd)
{
    char byte;
    return recv(fd, &byte, 1, 0) == 0;
}

}  // namespace

TEST_F(LiveHelper, ObjectNamesOfAChildsDescriptors)
{
    TChild child;
    ASSERT_NO_FATAL_FAILURE(child.Start(folder.Path()));
    Install();

    std::map<WORD, SYSTEM_HANDLE_TABLE_ENTRY_INFO> byFd;
    for (const auto& entry : HandlesOf(child.Pid)) byFd[entry.Handle] = entry;
    const std::string port = std::to_string(child.ListenPort);
    const struct {
        WORD Fd;
        BYTE Type;
        std::string Name;
    } cases[] = {
        {20, LINUX_OBJECT_TYPE_FILE, child.FilePath},
        {21, LINUX_OBJECT_TYPE_PIPE, "pipe:[" + std::to_string(child.PipeInode) + "]"},
        {22, LINUX_OBJECT_TYPE_SOCKET, "TCP 127.0.0.1:" + port + " LISTEN"},
        {23, LINUX_OBJECT_TYPE_SOCKET,
         "TCP 127.0.0.1:" + std::to_string(child.ClientPort) + " -> 127.0.0.1:" + port +
             " ESTABLISHED"},
        {24, LINUX_OBJECT_TYPE_EVENTFD, ""},  // anonymous: its kind is its type
    };
    for (const auto& c : cases) {
        ASSERT_EQ(byFd.count(c.Fd), 1u) << c.Fd;
        EXPECT_EQ(byFd[c.Fd].ObjectTypeNumber, c.Type) << c.Fd;
        BOOL ok = FALSE;
        EXPECT_EQ(QueryName(device, byFd[c.Fd].Object, ok), Utf16(c.Name)) << c.Fd;
        EXPECT_TRUE(ok) << c.Fd;
    }

    // A descriptor the child does not have is refused, as a freed object is.
    BOOL ok = TRUE;
    QueryName(device, KvoObjectReference(static_cast<ULONG>(child.Pid), 99), ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(vlinux::LastDeviceStatus(), STATUS_ACCESS_DENIED);
}

TEST_F(LiveHelper, DeviceIsExclusiveAndStoppingRemovesIt)
{
    Install();
    EXPECT_TRUE(Exists(SocketPath()));
    EXPECT_EQ(OpenDriverDevice(kDriverServiceName), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);

    // Closing frees the device for the next client.
    CloseHandle(device);
    device = OpenDriverDevice(kDriverServiceName);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    CloseHandle(device);
    device = INVALID_HANDLE_VALUE;

    EXPECT_TRUE(RemoveDriverService(kDriverServiceName));
    EXPECT_FALSE(Exists(SocketPath()));
    EXPECT_FALSE(Exists(vlinux::ServiceRegistryFolder() + "/" + kDriverServiceName));
    EXPECT_EQ(OpenDriverDevice(kDriverServiceName), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(RemoveDriverService(kDriverServiceName));  // nothing left to remove
}

TEST_F(LiveHelper, BadRequestsGetTheirStatusesAndTheHelperServesOn)
{
    Install();
    CloseHandle(device);
    device = INVALID_HANDLE_VALUE;

    int32_t greeting = 0;
    int fd = ConnectRaw(SocketPath(), greeting);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(greeting, KVO_STATUS_SUCCESS);
    EXPECT_EQ(Exchange(fd, Header(IOCTL_GET_SERVICE_COUNT, 0, 4, 7)).Status,
              KVO_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Exchange(fd, Header(KVO_CTL_CODE(0x810u), 0, 4)).Status,
              KVO_STATUS_INVALID_DEVICE_REQUEST);
    EXPECT_EQ(Exchange(fd, Header(IOCTL_GET_SERVICE_COUNT, 0, KVO_FRAME_MAX_OUTPUT + 1)).Status,
              KVO_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Exchange(fd, Header(IOCTL_QUERY_OBJECT_NAME, 0, KVO_NAME_CLIENT_BUFFER)).Status,
              KVO_STATUS_INVALID_PARAMETER);
    const KvoFrameReply good = Exchange(fd, Header(IOCTL_GET_SERVICE_COUNT, 0, 4));
    EXPECT_EQ(good.Status, KVO_STATUS_SUCCESS);
    EXPECT_EQ(good.Information, 4u);
    // An input longer than the protocol allows ends the connection after its answer.
    EXPECT_EQ(Exchange(fd, Header(IOCTL_QUERY_OBJECT_NAME, KVO_FRAME_MAX_INPUT + 1,
                                  KVO_NAME_CLIENT_BUFFER))
                  .Status,
              KVO_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(ConnectionEnded(fd));
    close(fd);

    // A frame cut short and a header of garbage.
    for (const std::string& bytes :
         {Header(IOCTL_GET_SERVICE_COUNT, 0, 4).substr(0, 9), std::string(20, '\x5A')}) {
        fd = ConnectRaw(SocketPath(), greeting);
        ASSERT_EQ(greeting, KVO_STATUS_SUCCESS);
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        shutdown(fd, SHUT_WR);
        KvoFrameReply reply{};
        const ssize_t got = recv(fd, &reply, sizeof reply, MSG_WAITALL);
        if (bytes.size() == 20) {
            ASSERT_EQ(got, static_cast<ssize_t>(sizeof reply));
            EXPECT_EQ(reply.Status, KVO_STATUS_INVALID_PARAMETER);
        } else {
            EXPECT_EQ(got, 0);
        }
        close(fd);
    }

    // Still serving, through the program's own path.
    device = OpenDriverDevice(kDriverServiceName);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    uint32_t count = 0;
    DWORD bytes = 0;
    EXPECT_TRUE(
        DeviceIoControl(device, IOCTL_GET_SERVICE_COUNT, nullptr, 0, &count, 4, &bytes, nullptr));
    EXPECT_EQ(count, LinuxServiceCount());
    EXPECT_FALSE(
        DeviceIoControl(device, IOCTL_GET_SERVICE_COUNT, nullptr, 0, &count, 3, &bytes, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(bytes, 0u);
    EXPECT_FALSE(
        DeviceIoControl(device, KVO_CTL_CODE(0x811u), nullptr, 0, &count, 4, &bytes, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(vlinux::LastDeviceStatus(), STATUS_INVALID_DEVICE_REQUEST);
}

TEST_F(LiveHelper, KernelTablesAsTheKernelAllows)
{
    Install();
    std::vector<unsigned char> idt(KVO_IDT_MAX_BYTES);
    DWORD bytes = 0;
    const bool coreReadable = Exists("/proc/kcore");
    TKernelSymbols symbols;
    ASSERT_TRUE(symbols.Load("/proc/kallsyms"));
    uint64_t idtTable = 0;
    const bool idtKnown = symbols.Find("idt_table", idtTable);
    if (DeviceIoControl(device, IOCTL_READ_IDT, nullptr, 0, idt.data(), KVO_IDT_MAX_BYTES, &bytes,
                        nullptr)) {
        EXPECT_TRUE(coreReadable && idtKnown);
        EXPECT_EQ(bytes, 4096u);
    } else {
        EXPECT_EQ(bytes, 0u);
        if (!coreReadable || !idtKnown) {
            EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
        }
    }

    const uint32_t count = LinuxServiceCount();
    std::vector<unsigned char> table(static_cast<size_t>(KvoServiceTableBytes(count)));
    ASSERT_TRUE(DeviceIoControl(device, IOCTL_READ_SERVICE_TABLE, nullptr, 0, table.data(),
                                static_cast<DWORD>(table.size()), &bytes, nullptr));
    EXPECT_EQ(bytes, table.size());
    const struct {
        uint32_t Number;
        const char* Routine;
        unsigned ArgumentBytes;
    } cases[] = {{0, "__x64_sys_read", 24},   {4, "__x64_sys_newstat", 16},
                 {39, "__x64_sys_getpid", 0}, {156, "__x64_sys_ni_syscall", 8},
                 {9, "__x64_sys_mmap", 48},   {400, "__x64_sys_ni_syscall", 0}};
    for (const auto& c : cases) {
        uint64_t expected = 0, actual = 0;
        ASSERT_TRUE(symbols.Find(c.Routine, expected)) << c.Routine;
        std::memcpy(&actual, &table[c.Number * 8], 8);
        EXPECT_EQ(actual, expected) << c.Number;
        EXPECT_EQ(table[count * 8 + c.Number], c.ArgumentBytes) << c.Number;
    }
}

TEST_F(LiveHelper, ServiceManagerStates)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, SERVICES_ACTIVE_DATABASEA, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(OpenSCManagerA("elsewhere", nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
    EXPECT_EQ(OpenSCManagerA(nullptr, "Other", SC_MANAGER_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DATABASE_DOES_NOT_EXIST);
    struct stat info;
    ASSERT_EQ(stat(vlinux::ServiceRegistryFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A missing driver file: created, but it does not start.
    const std::string missing = folder / "nowhere/Kvo.sys";
    EXPECT_TRUE(CreateDriverService(manager, KVO_SERVICE_NAME, missing));
    EXPECT_FALSE(CreateDriverService(manager, KVO_SERVICE_NAME, missing));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_EXISTS);
    EXPECT_FALSE(StartDriverService(manager, KVO_SERVICE_NAME));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(StopDriverService(manager, KVO_SERVICE_NAME));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);

    // Left registered and stopped, as after a crash: the install sequence replaces it.
    DWORD error = 0;
    EXPECT_EQ(InstallAndOpenDriver(KVO_SERVICE_NAME, kHelper, device, error), 0);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(
        StartDriverService(manager, KVO_SERVICE_NAME));  // already running counts as started
    SC_HANDLE service = OpenServiceA(manager, KVO_SERVICE_NAME, SERVICE_ALL_ACCESS);
    ASSERT_NE(service, nullptr);
    EXPECT_FALSE(StartServiceA(service, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_ALREADY_RUNNING);
    SERVICE_STATUS status{};
    ASSERT_TRUE(QueryServiceStatus(service, &status));
    EXPECT_EQ(status.dwCurrentState, SERVICE_RUNNING);
    EXPECT_EQ(status.dwServiceType, SERVICE_KERNEL_DRIVER);

    // Deleted while it runs: marked, and gone once it stops.
    EXPECT_TRUE(DeleteService(service));
    EXPECT_FALSE(DeleteService(service));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
    EXPECT_FALSE(CreateDriverService(manager, KVO_SERVICE_NAME, kHelper));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_MARKED_FOR_DELETE);
    CloseHandle(device);
    device = INVALID_HANDLE_VALUE;
    ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(status.dwCurrentState, SERVICE_STOPPED);
    EXPECT_FALSE(Exists(SocketPath()));
    EXPECT_EQ(OpenServiceA(manager, KVO_SERVICE_NAME, SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_DOES_NOT_EXIST);
    EXPECT_FALSE(ControlService(service, 0x80, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SERVICE_CONTROL);
    EXPECT_TRUE(CloseServiceHandle(service));
    EXPECT_FALSE(CloseServiceHandle(service));

    // An image that ends before its device is up; bad names and handles.
    EXPECT_TRUE(CreateDriverService(manager, "Quitter", "/bin/false"));
    EXPECT_FALSE(StartDriverService(manager, "Quitter"));
    EXPECT_EQ(GetLastError(), ERROR_SERVICE_SPECIFIC_ERROR);
    EXPECT_TRUE(DeleteDriverService(manager, "Quitter"));
    for (const char* bad : {"", "..", "a/b", "new\nline"}) {
        EXPECT_FALSE(CreateDriverService(manager, bad, kHelper)) << bad;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << bad;
    }
    EXPECT_FALSE(CloseServiceHandle(reinterpret_cast<SC_HANDLE>(&info)));
    EXPECT_TRUE(CloseServiceHandle(manager));
}

TEST_F(LiveHelper, AHelperThatDiedIsReplacedByTheNextRun)
{
    Install();
    long long pid = 0;
    std::ifstream(vlinux::ServiceRegistryFolder() + "/Kvo/state") >> pid;
    ASSERT_GT(pid, 0);
    CloseHandle(device);
    device = INVALID_HANDLE_VALUE;
    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGKILL), 0);
    waitpid(static_cast<pid_t>(pid), nullptr, 0);  // our child: collect it
    EXPECT_TRUE(Exists(SocketPath()));             // it had no chance to remove its socket

    // The service counts as stopped; the install sequence deletes, creates and starts it again,
    // and the new helper takes over the stale socket.
    Install();
    uint32_t count = 0;
    DWORD bytes = 0;
    EXPECT_TRUE(
        DeviceIoControl(device, IOCTL_GET_SERVICE_COUNT, nullptr, 0, &count, 4, &bytes, nullptr));
}

TEST(ServiceManagerErrors, HaveTheirTexts)
{
    const struct {
        DWORD Code;
        const char* Text;
    } cases[] = {
        {ERROR_SERVICE_ALREADY_RUNNING, "An instance of the service is already running.\r\n"},
        {ERROR_SERVICE_DOES_NOT_EXIST,
         "The specified service does not exist as an installed service.\r\n"},
        {ERROR_SERVICE_NOT_ACTIVE, "The service has not been started.\r\n"},
        {ERROR_SERVICE_MARKED_FOR_DELETE,
         "The specified service has been marked for deletion.\r\n"},
        {ERROR_SERVICE_EXISTS, "The specified service already exists.\r\n"},
    };
    for (const auto& c : cases) {
        char text[256] = {};
        const DWORD length =
            FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           c.Code, 0, text, sizeof text, nullptr);
        EXPECT_EQ(std::string(text, length), c.Text) << c.Code;
    }
}

TEST(LinuxServiceNames, EveryNameResolvesOrIsKnownUnimplemented)
{
    TKernelSymbols symbols;
    ASSERT_TRUE(symbols.Load("/proc/kallsyms"));
    uint64_t address = 0;
    if (!symbols.Find(kLinuxNotImplementedRoutine, address))
        GTEST_SKIP() << "kallsyms hides the symbols";
    uint32_t previous = 0;
    std::map<std::string, uint32_t> seen;
    for (const TLinuxService* s = LinuxServicesBegin(); s != LinuxServicesEnd(); ++s) {
        if (s != LinuxServicesBegin()) {
            EXPECT_GT(s->Number, previous);
        }
        previous = s->Number;
        EXPECT_LE(s->ArgumentCount, 6) << s->Name;
        EXPECT_TRUE(seen.emplace(s->Name, s->Number).second) << s->Name;
        if (s->Entry) {
            EXPECT_TRUE(symbols.Find(std::string(kLinuxEntryPrefix) + s->Entry, address))
                << s->Name;
        }
    }
    EXPECT_EQ(LinuxServiceByNumber(0)->Name, std::string("read"));
    EXPECT_EQ(LinuxServiceByNumber(434)->Name, std::string("pidfd_open"));
    EXPECT_EQ(LinuxServiceByNumber(400), nullptr);
    EXPECT_EQ(LinuxServiceByNumber(LinuxServiceCount()), nullptr);
}

// The non-root side: this program run again as nobody, with the device made reachable.
TEST(NonRootClient, IsRefused)
{
    const char* root = std::getenv("VT_KERNEL_CLIENT_RUN_ROOT");
    if (!root) GTEST_SKIP() << "run by LiveHelper.NonRootClientIsRefused";
    ASSERT_NE(geteuid(), 0u);
    vlinux::SetRunRoot(root);
    EXPECT_EQ(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    int32_t greeting = 0;
    const int fd = ConnectRaw(vlinux::DeviceSocketPath(kDriverServiceName), greeting);
    ASSERT_GE(fd, 0) << "the socket was made reachable";
    EXPECT_EQ(greeting, KVO_STATUS_ACCESS_DENIED);
    EXPECT_TRUE(ConnectionEnded(fd));
    close(fd);
    EXPECT_EQ(OpenDriverDevice(kDriverServiceName), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(LiveHelper, NonRootClientIsRefused)
{
    if (access("/usr/bin/setpriv", X_OK) != 0) GTEST_SKIP() << "no setpriv";
    Install();
    CloseHandle(device);  // the device is free: only the credentials can refuse
    device = INVALID_HANDLE_VALUE;
    // Let nobody reach the socket, so that the helper's own check is what refuses it.
    chmod(folder.Path().c_str(), 0711);
    chmod(vlinux::RunRoot().c_str(), 0711);
    chmod(vlinux::DeviceFolder().c_str(), 0711);
    chmod(SocketPath().c_str(), 0666);

    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("VT_KERNEL_CLIENT_RUN_ROOT", vlinux::RunRoot().c_str(), 1);
        execl("/usr/bin/setpriv", "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
              self, "--gtest_filter=NonRootClient.IsRefused", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the client as nobody was not refused as expected";

    // The refusal did not take the device: root still gets it.
    device = OpenDriverDevice(kDriverServiceName);
    EXPECT_NE(device, INVALID_HANDLE_VALUE);
}
