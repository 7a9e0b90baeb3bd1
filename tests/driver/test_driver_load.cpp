// Loading and unloading the driver, and opening and closing its device.
#include "DriverFixture.h"

namespace {

const std::u16string kDevice = u"\\Device\\Kvo";
const std::u16string kLink = u"\\DosDevices\\Kvo";

// DriverTest has to load the driver before each test body: the tests use driver and device without
// calling DriverEntry first.
TEST_F(DriverTest, EntryCreatesTheExclusiveDeviceAndItsLink)
{
    EXPECT_EQ(ntk::FindDevice(kDevice), device);
    EXPECT_EQ(device->DeviceType, KVO_DEVICE_TYPE);
    EXPECT_EQ(device->Characteristics, 0u);
    EXPECT_EQ(device->DeviceExtension, nullptr);
    EXPECT_TRUE(device->Flags & DO_EXCLUSIVE);
    // NextDevice chains the devices one driver has created, so null here means the chain ends with
    // this device.
    EXPECT_EQ(device->NextDevice, nullptr);

    std::u16string target;
    ASSERT_TRUE(ntk::FindLink(kLink, &target));
    EXPECT_EQ(target, kDevice);

    EXPECT_EQ(driver->MajorFunction[IRP_MJ_CREATE], &DispatchCreate);
    EXPECT_EQ(driver->MajorFunction[IRP_MJ_CLOSE], &DispatchClose);
    EXPECT_EQ(driver->MajorFunction[IRP_MJ_DEVICE_CONTROL], &DispatchDeviceControl);
    EXPECT_EQ(driver->DriverUnload, &DriverUnload);
}

TEST_F(DriverTest, OtherMajorFunctionsAreLeftToTheIoManager)
{
    // DriverEntry sets no handler for these two. The I/O manager's default entry then completes
    // the request with this status and no bytes.
    for (UCHAR major : {IRP_MJ_READ, IRP_MJ_WRITE}) {
        ntk::Completion c = ntk::SendMajor(device, major);
        EXPECT_EQ(c.Status, STATUS_INVALID_DEVICE_REQUEST);
        EXPECT_EQ(c.Information, 0u);
    }
}

TEST_F(DriverTest, UnloadDeletesTheLinkAndTheDevice)
{
    driver->DriverUnload(driver);
    EXPECT_EQ(ntk::FindDevice(kDevice), nullptr);
    EXPECT_FALSE(ntk::FindLink(kLink));
    EXPECT_EQ(driver->DeviceObject, nullptr);
    EXPECT_EQ(ntk::DeviceCount(), 0u);

    // A later load finds the names free again.
    EXPECT_EQ(DriverEntry(driver, nullptr), STATUS_SUCCESS);
}

TEST_F(DriverTest, CreateAndCloseSucceedWithNoBytes)
{
    for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLOSE}) {
        ntk::Completion c = ntk::SendMajor(device, major);
        // A dispatch routine reports its result twice, by returning it and by storing it in the
        // request, so both are compared. The request must also be completed exactly once: none
        // would leave the caller waiting, and a second one would touch a finished request.
        EXPECT_EQ(c.Returned, STATUS_SUCCESS);
        EXPECT_EQ(c.Status, STATUS_SUCCESS);
        EXPECT_EQ(c.Information, 0u);
        EXPECT_EQ(c.Completions, 1);
        EXPECT_EQ(c.Boost, IO_NO_INCREMENT);
    }
}

TEST_F(DriverTest, AnOpenWithoutTheDebugPrivilegeIsRefused)
{
    ntk::SetCallerPrivileged(false);
    ntk::Completion c = ntk::SendMajor(device, IRP_MJ_CREATE);
    EXPECT_EQ(c.Returned, STATUS_ACCESS_DENIED);
    EXPECT_EQ(c.Status, STATUS_ACCESS_DENIED);
    EXPECT_EQ(c.Information, 0u);
    EXPECT_EQ(c.Completions, 1);
    // Refused, it holds no handle: once privileged, the caller opens it.
    EXPECT_EQ(ntk::OpenHandle(device), STATUS_ACCESS_DENIED);
    ntk::SetCallerPrivileged(true);
    EXPECT_EQ(ntk::OpenHandle(device), STATUS_SUCCESS);
}

TEST_F(DriverTest, ASecondOpenIsRefusedWhileTheFirstIsHeld)
{
    // An ASSERT, because a refused second open proves nothing unless the first one succeeded.
    ASSERT_EQ(ntk::OpenHandle(device), STATUS_SUCCESS);
    EXPECT_EQ(ntk::OpenHandle(device), STATUS_ACCESS_DENIED);
    EXPECT_EQ(ntk::CloseHandle(device), STATUS_SUCCESS);
    EXPECT_EQ(ntk::OpenHandle(device), STATUS_SUCCESS);
}

// A name that is already taken makes the load fail with the kernel's status, and leaves no
// device of ours behind.
struct TakenName {
    const char* What;
    bool DeviceTaken;
    bool LinkTaken;
};

// Not based on DriverTest, since the names must be taken before the driver loads.
class DriverLoadFailure : public ::testing::TestWithParam<TakenName> {};

TEST_P(DriverLoadFailure, FailsWithTheStatusAndDeletesTheDevice)
{
    ntk::Reset();
    PDEVICE_OBJECT other =
        GetParam().DeviceTaken ? ntk::CreateDeviceObject(kDevice.c_str()) : nullptr;
    if (GetParam().LinkTaken) {
        ASSERT_EQ(ntk::CreateLink(kLink, u"\\Device\\Other"), STATUS_SUCCESS);
    }
    size_t devicesBefore = ntk::DeviceCount();

    PDRIVER_OBJECT driver = ntk::CreateDriverObject();
    EXPECT_EQ(DriverEntry(driver, nullptr), STATUS_OBJECT_NAME_COLLISION);
    EXPECT_EQ(driver->DeviceObject, nullptr);
    EXPECT_EQ(ntk::DeviceCount(), devicesBefore);
    EXPECT_EQ(ntk::FindDevice(kDevice), other);

    std::u16string target;
    EXPECT_EQ(ntk::FindLink(kLink, &target), GetParam().LinkTaken);
    if (GetParam().LinkTaken) {
        EXPECT_EQ(target, u"\\Device\\Other");  // someone else's link is left alone
    }
}

INSTANTIATE_TEST_SUITE_P(Names, DriverLoadFailure,
                         ::testing::Values(TakenName{"DeviceName", true, false},
                                           TakenName{"LinkName", false, true}),
                         [](const auto& info) { return std::string(info.param.What); });

}  // namespace
