// Driver control: the paths it builds, and the install and removal sequences when a step fails.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/KernelFixtures.h"
#include "platform/linux/Device.h"
#include "platform/linux/ServiceManager.h"
#include "program/kernel/DriverControl.h"
#include "shared/KvoLinuxHelper.h"

TEST(DriverControl, PathsOfTheDriverAndItsDevice)
{
    const struct {
        const char* Program;
        const char* Image;
    } cases[] = {
        {"/opt/vantorel/bin/Vantorel", "/opt/vantorel/bin/Kvo.sys"},
        {"/Vantorel", "/Kvo.sys"},
        {"C:\\Tools\\Vantorel.exe", "C:\\Tools\\Kvo.sys"},
        {"Vantorel", "Kvo.sys"},
    };
    for (const auto& c : cases) EXPECT_EQ(DriverImagePath(c.Program), c.Image) << c.Program;

    // The Linux flavour reports a major version of 5 or more: the second form.
    ASSERT_GE(LOBYTE(GetVersion()), 5);
    EXPECT_EQ(DriverDevicePath("Kvo"), "\\\\.\\Global\\Kvo");
    EXPECT_EQ(vlinux::DeviceNameOfPath("\\\\.\\Global\\Kvo"), "Kvo");
    EXPECT_EQ(vlinux::DeviceNameOfPath("\\\\.\\Kvo"), "Kvo");
    for (const char* bad : {"\\\\.\\", "\\\\.\\Global\\", "\\\\.\\..", "\\\\.\\a/b", "/dev/null"})
        EXPECT_EQ(vlinux::DeviceNameOfPath(bad), "") << bad;
}

TEST(DriverControl, NoManagerLeavesTheHandleAlone)
{
    const vlinux::ScopedRunRoot runRoot("/proc/no-such-folder/vantorel");  // cannot be created
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    EXPECT_EQ(InstallAndOpenDriver("Kvo", "/bin/true", handle, error), 0);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    EXPECT_NE(error, 0u);
    EXPECT_FALSE(RemoveDriverService("Kvo"));
}

TEST(DriverControl, MissingDriverFileIsLeftRegisteredUntilTheNextRun)
{
    if (geteuid() != 0) GTEST_SKIP() << "the service manager needs root";
    TTempFolder folder;
    const vlinux::ScopedRunRoot runRoot(folder / "run");
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    EXPECT_EQ(InstallAndOpenDriver("Kvo", folder / "Kvo.sys", handle, error), 0);
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(error, ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(RemoveDriverService("Kvo"));  // the stop fails, so the delete is skipped
    struct stat info;
    EXPECT_EQ(stat((vlinux::ServiceRegistryFolder() + "/Kvo").c_str(), &info), 0);

    // The next run deletes it, creates it again and starts it.
    EXPECT_EQ(InstallAndOpenDriver("Kvo", VT_KVO_HELPER, handle, error), 0);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    EXPECT_TRUE(RemoveDriverService("Kvo"));
    EXPECT_NE(stat((vlinux::ServiceRegistryFolder() + "/Kvo").c_str(), &info), 0);
}
