// The protocol's shared definitions: names, widths and the socket framing.
#include "shared/KvoProtocol.h"

#include <gtest/gtest.h>

#include "driver/KvoKernel.h"

#include <cstdio>
#include <string>

extern "C" int KvoProtocolCompilesAsC(void);

namespace {

TEST(KvoProtocol, DevicePathsAreFilledFromTheServiceName)
{
    char path[KVO_DEVICE_PATH_CAPACITY];
    std::snprintf(path, sizeof path, KVO_DEVICE_PATH_FORMAT_NT4, KVO_SERVICE_NAME);
    EXPECT_STREQ(path, KVO_DEVICE_PATH_NT4);
    EXPECT_STREQ(path, "\\\\.\\Kvo");
    std::snprintf(path, sizeof path, KVO_DEVICE_PATH_FORMAT_W2K, KVO_SERVICE_NAME);
    EXPECT_STREQ(path, KVO_DEVICE_PATH_W2K);
    EXPECT_STREQ(path, "\\\\.\\Global\\Kvo");
    EXPECT_STREQ(KVO_DEVICE_NAME, "\\Device\\Kvo");
    EXPECT_STREQ(KVO_LINK_NAME, "\\DosDevices\\Kvo");
    // The kernel side spells the same names in UTF-16.
    EXPECT_EQ(std::u16string(KVO_WIDE(KVO_DEVICE_NAME)), u"\\Device\\Kvo");
    EXPECT_EQ(std::u16string(KVO_WIDE(KVO_LINK_NAME)), u"\\DosDevices\\Kvo");
    EXPECT_TRUE(KvoProtocolCompilesAsC());
}

TEST(KvoProtocol, ObjectReferenceCarriesProcessAndDescriptorWhole)
{
    struct Case {
        uint32_t Pid;
        uint32_t Descriptor;
        uint64_t Reference;
    };
    const Case cases[] = {
        {0, 0, 0},
        {1, 2, 0x0000000100000002ull},
        {4194304, 0x7FFFFFFFu, 0x004000007FFFFFFFull},  // the largest pid and descriptor
        {0xFFFFFFFFu, 0xFFFFFFFFu, ~0ull},
    };
    for (const Case& c : cases) {
        const KVO_ADDRESS64 reference = KvoObjectReference(c.Pid, c.Descriptor);
        EXPECT_EQ(reference, c.Reference) << c.Pid << " " << c.Descriptor;
        EXPECT_EQ(KvoReferenceProcess(reference), c.Pid);
        EXPECT_EQ(KvoReferenceDescriptor(reference), c.Descriptor);
    }
}

TEST(KvoProtocol, ServiceTableBytesDoNotWrap)
{
    EXPECT_EQ(KvoServiceTableBytes(0), 0u);
    EXPECT_EQ(KvoServiceTableBytes(3), 3 * KVO_SERVICE_ENTRY_BYTES);
    EXPECT_EQ(KvoServiceTableBytes(0xFFFFFFFFu), 0xFFFFFFFFull * KVO_SERVICE_ENTRY_BYTES);
}

struct FrameCase {
    const char* What;
    uint32_t Magic;
    uint16_t Version;
    uint32_t InputLength;
    uint32_t OutputLength;
    int32_t Status;
};

class FrameRequest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameRequest, IsAcceptedOnlyWithinTheProtocol)
{
    const FrameCase& c = GetParam();
    KvoFrameRequest request = {c.Magic,       c.Version,     0, IOCTL_QUERY_OBJECT_NAME,
                               c.InputLength, c.OutputLength};
    EXPECT_EQ(KvoFrameRequestStatus(&request), c.Status);
}

constexpr uint32_t kQ = KVO_FRAME_REQUEST_MAGIC;
constexpr uint16_t kV = KVO_FRAME_VERSION;

INSTANTIATE_TEST_SUITE_P(
    Frames, FrameRequest,
    ::testing::Values(
        FrameCase{"Largest", kQ, kV, KVO_FRAME_MAX_INPUT, KVO_FRAME_MAX_OUTPUT, KVO_STATUS_SUCCESS},
        FrameCase{"Empty", kQ, kV, 0, 0, KVO_STATUS_SUCCESS},
        FrameCase{"ReplyMagic", KVO_FRAME_REPLY_MAGIC, kV, 8, 2048, KVO_STATUS_INVALID_PARAMETER},
        FrameCase{"NextVersion", kQ, kV + 1, 8, 2048, KVO_STATUS_INVALID_PARAMETER},
        FrameCase{"InputTooLong", kQ, kV, KVO_FRAME_MAX_INPUT + 1, 0, KVO_STATUS_INVALID_PARAMETER},
        FrameCase{"OutputTooLong", kQ, kV, 8, KVO_FRAME_MAX_OUTPUT + 1,
                  KVO_STATUS_INVALID_PARAMETER}),
    [](const auto& info) { return std::string(info.param.What); });

}  // namespace
