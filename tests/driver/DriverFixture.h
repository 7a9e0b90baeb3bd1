// A freshly loaded Kvo on a freshly reset stand-in kernel, and requests that check what every
// completed request must keep: completed once, no boost, the returned status is the stored one,
// a failure reports 0 bytes, and never more bytes than the caller's room.
#pragma once

#include "driver/KvoDriver.h"

#include <gtest/gtest.h>

#include <string>

class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ntk::Reset();
        driver = ntk::CreateDriverObject();
        ASSERT_EQ(DriverEntry(driver, nullptr), STATUS_SUCCESS);
        device = driver->DeviceObject;
        ASSERT_NE(device, nullptr);
    }

    ntk::Completion Control(ULONG code, const void* input, ULONG inputLength, ULONG outputLength)
    {
        ntk::Completion c = ntk::SendDeviceControl(device, code, input, inputLength, outputLength);
        EXPECT_EQ(c.Completions, 1);
        EXPECT_EQ(c.Boost, IO_NO_INCREMENT);
        EXPECT_EQ(c.Returned, c.Status);
        if (!NT_SUCCESS(c.Status)) {
            EXPECT_EQ(c.Information, 0u);
        }
        EXPECT_LE(c.Information, outputLength);
        return c;
    }

    ntk::Completion QueryName(PVOID object, ULONG outputLength = KVO_NAME_CLIENT_BUFFER)
    {
        KVO_OBJECT_NAME_REQUEST request = {(KVO_ADDRESS)(ULONG_PTR)object};
        return Control(IOCTL_QUERY_OBJECT_NAME, &request, sizeof request, outputLength);
    }

    static std::u16string NameOf(const ntk::Completion& c)
    {
        std::u16string name(c.Output.size() / 2, u'\0');
        if (!name.empty()) std::memcpy(&name[0], c.Output.data(), name.size() * 2);
        return name;
    }

    PDRIVER_OBJECT driver = nullptr;
    PDEVICE_OBJECT device = nullptr;
};
