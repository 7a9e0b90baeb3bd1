// Kvo.sys in Wine's driver host: installed as a kernel-driver service, started, asked every
// request with inputs the protocol refuses or the kernel cannot serve, stopped and removed.
// The tests run in order in one process and share the service they install.
//
// What the host cannot show: the exclusive open (it ignores the flag), the privilege check at
// open (its SeSinglePrivilegeCheck grants every privilege), real IDT and service-table contents
// (its process maps no IDT; its service table is empty) and real objects (no address in system
// space names one). The stand-in kernel's tests cover those.
#include "platform/ProcessHelpers.h"
#include "platform/Win32.h"
#include "shared/KvoProtocol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A service name of the test's own, so that no registration of the viewer's is touched.
const char ServiceName[] = "KvoHostTest";

// The device-control call of the native layer: it gives the request's own status and byte
// count, which DeviceIoControl folds into a Win32 error.
struct IoStatus {
    union {
        NTSTATUS Status;
        void* Pointer;
    };
    ULONG_PTR Information;
};
typedef NTSTATUS(WINAPI* DeviceIoControlFileRoutine)(HANDLE, HANDLE, void*, void*, IoStatus*, ULONG,
                                                     void*, ULONG, void*, ULONG);

struct Reply {
    NTSTATUS Status;
    ULONG_PTR Bytes;
    std::vector<unsigned char> Output;
};

class DriverHost : public ::testing::Test {
protected:
    static std::string DriverPath()
    {
        char path[MAX_PATH];
        DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
        std::string folder(path, length);
        return folder.substr(0, folder.find_last_of('\\') + 1) + KVO_IMAGE_FILE_NAME;
    }

    static Reply Send(ULONG code, const void* input, ULONG inputLength, ULONG outputLength)
    {
        static const auto call =
            reinterpret_cast<DeviceIoControlFileRoutine>(reinterpret_cast<void (*)()>(
                GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtDeviceIoControlFile")));
        Reply reply{};
        std::vector<unsigned char> in(static_cast<const unsigned char*>(input),
                                      static_cast<const unsigned char*>(input) + inputLength);
        reply.Output.assign(outputLength, 0xCD);
        IoStatus io{};
        io.Information = 0xDEAD;
        reply.Status =
            call(Device, nullptr, nullptr, nullptr, &io, code, in.empty() ? nullptr : in.data(),
                 inputLength, reply.Output.empty() ? nullptr : reply.Output.data(), outputLength);
        reply.Bytes = io.Information;
        if (NT_SUCCESS(reply.Status))
            reply.Output.resize(reply.Bytes < outputLength ? reply.Bytes : outputLength);
        return reply;
    }

    static DWORD ServiceState(SC_HANDLE service)
    {
        SERVICE_STATUS status{};
        return QueryServiceStatus(service, &status) ? status.dwCurrentState : 0;
    }

    static SC_HANDLE Manager;
    static SC_HANDLE Service;
    static HANDLE Device;
};

SC_HANDLE DriverHost::Manager = nullptr;
SC_HANDLE DriverHost::Service = nullptr;
HANDLE DriverHost::Device = INVALID_HANDLE_VALUE;

TEST_F(DriverHost, LoadsAsAKernelDriverServiceAndOpensItsDevice)
{
    EnableDebugPrivilege();
    Manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(Manager, nullptr) << GetLastError();
    // One left by an earlier run that ended early goes first.
    if (SC_HANDLE old = OpenServiceA(Manager, ServiceName, SERVICE_ALL_ACCESS)) {
        SERVICE_STATUS status;
        ControlService(old, SERVICE_CONTROL_STOP, &status);
        DeleteService(old);
        CloseServiceHandle(old);
    }
    const std::string path = DriverPath();
    Service = CreateServiceA(Manager, ServiceName, ServiceName, SERVICE_ALL_ACCESS,
                             SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                             path.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(Service, nullptr) << path << ": " << GetLastError();
    ASSERT_TRUE(StartServiceA(Service, 0, nullptr)) << GetLastError();
    EXPECT_EQ(ServiceState(Service), DWORD(SERVICE_RUNNING));

    // The link DriverEntry made leads to its device.
    char target[256] = "";
    ASSERT_NE(QueryDosDeviceA(KVO_SERVICE_NAME, target, sizeof target), 0u) << GetLastError();
    EXPECT_STREQ(target, KVO_DEVICE_NAME);
    Device = CreateFileA(KVO_DEVICE_PATH_NT4, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(Device, INVALID_HANDLE_VALUE) << GetLastError();
}

constexpr ULONG Code(ULONG function, ULONG method, ULONG access)
{
    return (KVO_DEVICE_TYPE << 16) | (access << 14) | (function << 2) | method;
}

// One request and the status the protocol names for it. A null Input with a length sends that
// many bytes of an address request for Address.
struct RequestCase {
    const char* What;
    ULONG Code;
    bool NameRequest;  // the input is an object-name request for Address
    KVO_ADDRESS Address;
    ULONG InputLength;
    ULONG OutputLength;
    NTSTATUS Status;
};

int LocalVariable;

const RequestCase Requests[] = {
    {"the IDT into no room", IOCTL_READ_IDT, false, 0, 0, 0, KVO_STATUS_BUFFER_TOO_SMALL},
    {"the service count into no room", IOCTL_GET_SERVICE_COUNT, false, 0, 0, 0,
     KVO_STATUS_BUFFER_TOO_SMALL},
    {"the service count into 3 bytes", IOCTL_GET_SERVICE_COUNT, false, 0, 0, 3,
     KVO_STATUS_BUFFER_TOO_SMALL},
    {"the service count", IOCTL_GET_SERVICE_COUNT, false, 0, 0, 4, KVO_STATUS_SUCCESS},
    {"a name without input", IOCTL_QUERY_OBJECT_NAME, false, 0, 0, 2048,
     KVO_STATUS_INVALID_PARAMETER},
    {"a name with a short input", IOCTL_QUERY_OBJECT_NAME, true, 0x80000000u,
     sizeof(KVO_OBJECT_NAME_REQUEST) - 1, 2048, KVO_STATUS_INVALID_PARAMETER},
    {"a name at address 0", IOCTL_QUERY_OBJECT_NAME, true, 0, sizeof(KVO_OBJECT_NAME_REQUEST), 2048,
     KVO_STATUS_ACCESS_DENIED},
    {"a name at address 0x10", IOCTL_QUERY_OBJECT_NAME, true, 0x10, sizeof(KVO_OBJECT_NAME_REQUEST),
     2048, KVO_STATUS_ACCESS_DENIED},
    {"a name at a user-mode address", IOCTL_QUERY_OBJECT_NAME, true,
     (KVO_ADDRESS)(ULONG_PTR)&LocalVariable, sizeof(KVO_OBJECT_NAME_REQUEST), 2048,
     KVO_STATUS_ACCESS_DENIED},
    // In system space: the object is examined, and the host's kernel faults on it.
    {"a name at the start of system space", IOCTL_QUERY_OBJECT_NAME, true, 0x80000000u,
     sizeof(KVO_OBJECT_NAME_REQUEST), 2048, KVO_STATUS_ACCESS_DENIED},
    {"a name near the top", IOCTL_QUERY_OBJECT_NAME, true, 0xFFFFF000u,
     sizeof(KVO_OBJECT_NAME_REQUEST), 2048, KVO_STATUS_ACCESS_DENIED},
    {"a name near the top into no room", IOCTL_QUERY_OBJECT_NAME, true, 0xFFFFFFF0u,
     sizeof(KVO_OBJECT_NAME_REQUEST), 0, KVO_STATUS_ACCESS_DENIED},
    {"code 0", 0, false, 0, 0, 16, KVO_STATUS_INVALID_DEVICE_REQUEST},
    {"an unknown function", Code(0x804, KVO_METHOD_BUFFERED, KVO_FILE_READ_ACCESS), false, 0, 0, 16,
     KVO_STATUS_INVALID_DEVICE_REQUEST},
    {"the IDT's function with direct input", Code(0x800, 1, KVO_FILE_READ_ACCESS), false, 0, 0,
     65536, KVO_STATUS_INVALID_DEVICE_REQUEST},
    {"the IDT's function with direct output", Code(0x800, 2, KVO_FILE_READ_ACCESS), false, 0, 0,
     65536, KVO_STATUS_INVALID_DEVICE_REQUEST},
    {"the IDT's function with neither method", Code(0x800, 3, KVO_FILE_READ_ACCESS), false, 0, 0,
     65536, KVO_STATUS_INVALID_DEVICE_REQUEST},
    {"the service count's function with any access", Code(0x801, KVO_METHOD_BUFFERED, 0), false, 0,
     0, 4, KVO_STATUS_INVALID_DEVICE_REQUEST},
    {"the service count's function with write access", Code(0x801, KVO_METHOD_BUFFERED, 2), false,
     0, 0, 4, KVO_STATUS_INVALID_DEVICE_REQUEST},
    {"another device type's code", 0x00226000u, false, 0, 0, 16, KVO_STATUS_INVALID_DEVICE_REQUEST},
};

TEST_F(DriverHost, AnswersEachRequestWithTheProtocolsStatusAndGoesOnServing)
{
    ASSERT_NE(Device, INVALID_HANDLE_VALUE);
    for (const RequestCase& c : Requests) {
        SCOPED_TRACE(c.What);
        KVO_OBJECT_NAME_REQUEST request = {c.Address};
        Reply reply =
            Send(c.Code, c.NameRequest ? &request : nullptr, c.InputLength, c.OutputLength);
        EXPECT_EQ(reply.Status, c.Status);
        // (A failed request leaves the caller's status block as it was.)
        if (NT_SUCCESS(reply.Status)) {
            EXPECT_LE(reply.Bytes, c.OutputLength);
        }
        // The host is still serving: the next request is answered.
        EXPECT_EQ(Send(IOCTL_GET_SERVICE_COUNT, nullptr, 0, 4).Status, KVO_STATUS_SUCCESS);
    }
}

TEST_F(DriverHost, TablesAreCopiedWhereTheHostHasThemAndRefusedWhereItFaults)
{
    ASSERT_NE(Device, INVALID_HANDLE_VALUE);
    // The host's process sees no real IDT: what SIDT gives there depends on the processor (one
    // that keeps the register from user mode has the system give a stand-in). Either the table it
    // names is copied whole, or the copy faults and the guard refuses the request; the driver goes
    // on in both cases.
    Reply idt = Send(IOCTL_READ_IDT, nullptr, 0, KVO_IDT_MAX_BYTES);
    if (idt.Status == KVO_STATUS_SUCCESS) {
        EXPECT_GT(idt.Bytes, 0u);
        EXPECT_LE(idt.Bytes, KVO_IDT_MAX_BYTES);
    } else {
        EXPECT_EQ(idt.Status, KVO_STATUS_ACCESS_DENIED);
    }

    // The service table: as many addresses and argument bytes as the count says.
    Reply count = Send(IOCTL_GET_SERVICE_COUNT, nullptr, 0, 4);
    ASSERT_EQ(count.Status, KVO_STATUS_SUCCESS);
    ASSERT_EQ(count.Bytes, 4u);
    uint32_t services = 0;
    std::memcpy(&services, count.Output.data(), sizeof services);
    const ULONG bytes = services * KVO_SERVICE_ENTRY_BYTES;
    Reply table = Send(IOCTL_READ_SERVICE_TABLE, nullptr, 0, bytes);
    EXPECT_EQ(table.Status, KVO_STATUS_SUCCESS);
    EXPECT_EQ(table.Bytes, bytes);
    if (bytes != 0) {
        EXPECT_EQ(Send(IOCTL_READ_SERVICE_TABLE, nullptr, 0, bytes - 1).Status,
                  KVO_STATUS_BUFFER_TOO_SMALL);
    }
    EXPECT_EQ(Send(IOCTL_GET_SERVICE_COUNT, nullptr, 0, 4).Status, KVO_STATUS_SUCCESS);
}

TEST_F(DriverHost, StopsAndLeavesNoDeviceLinkOrServiceBehind)
{
    ASSERT_NE(Service, nullptr);
    if (Device != INVALID_HANDLE_VALUE) CloseHandle(Device);
    Device = INVALID_HANDLE_VALUE;

    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(Service, SERVICE_CONTROL_STOP, &status)) << GetLastError();
    // The host reports the stop once the driver's unload routine has run.
    for (int i = 0; i < 200 && ServiceState(Service) != SERVICE_STOPPED; ++i) Sleep(50);
    EXPECT_EQ(ServiceState(Service), DWORD(SERVICE_STOPPED));

    char target[256];
    EXPECT_EQ(QueryDosDeviceA(KVO_SERVICE_NAME, target, sizeof target), 0u);
    HANDLE device = CreateFileA(KVO_DEVICE_PATH_NT4, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(device, INVALID_HANDLE_VALUE);
    if (device != INVALID_HANDLE_VALUE) CloseHandle(device);

    EXPECT_TRUE(DeleteService(Service)) << GetLastError();
    CloseServiceHandle(Service);
    Service = nullptr;
    EXPECT_EQ(OpenServiceA(Manager, ServiceName, SERVICE_QUERY_STATUS), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SERVICE_DOES_NOT_EXIST));
    CloseServiceHandle(Manager);
    Manager = nullptr;
}

}  // namespace
