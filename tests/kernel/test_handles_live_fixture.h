// The helper on the live machine, started through our service manager under a run folder of
// the test's own (so that other programs' helpers are left alone), and stopped again.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include "KernelFixtures.h"
#include "platform/linux/Device.h"
#include "program/kernel/DriverControl.h"

class LiveKernelPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "the service manager and the helper need root";
        vlinux::SetRunRoot(Run / "run");
        DWORD error = 0;
        InstallAndOpenDriver(kDriverServiceName, VT_KVO_HELPER, Driver, error);
        ASSERT_NE(Driver, INVALID_HANDLE_VALUE) << "helper not started, error " << error;
    }
    void TearDown() override
    {
        if (Driver != INVALID_HANDLE_VALUE)
            CloseHandle(Driver);
        if (geteuid() == 0)
            RemoveDriverService(kDriverServiceName);
    }

    TTempFolder Run;
    HANDLE Driver = INVALID_HANDLE_VALUE;
};
