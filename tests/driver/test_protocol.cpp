// The protocol's shared definitions: names, widths and the socket framing.
#include "shared/KvoProtocol.h"

#include <gtest/gtest.h>

#include "driver/KvoKernel.h"
#include "shared/KvoFrames.h"

#include <cstdio>
#include <string>

// Declared with C linkage so that the name matches a function built as C; a C++ declaration would
// look for a mangled name and fail to link.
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
    // The ull suffix makes the expected product 64 bits wide; in 32 bits both sides could wrap
    // alike and agree.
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

// A request written by the codec reads back whole, piece by piece as a socket delivers it; a
// header that hides its end breaks the stream.
TEST(KvoFrames, RequestsReadBackAsTheyArrive)
{
    const char input[] = "abc";
    std::string stream;
    KvoAppendRequest(stream, KvoRequestHeader(IOCTL_QUERY_OBJECT_NAME, 3, 2048), input);
    KvoAppendRequest(stream, KvoRequestHeader(IOCTL_READ_IDT, 0, KVO_FRAME_MAX_OUTPUT + 1),
                     nullptr);
    ASSERT_EQ(stream.size(), 2 * sizeof(KvoFrameRequest) + 3);

    KvoFrameRequest header;
    size_t frameBytes = 0;
    for (size_t size = 0; size < sizeof header + 3; ++size)
        EXPECT_EQ(KvoReadRequest(stream.data(), size, header, frameBytes), TKvoFrameState::Partial)
            << size;
    ASSERT_EQ(KvoReadRequest(stream.data(), stream.size(), header, frameBytes),
              TKvoFrameState::Whole);
    EXPECT_EQ(frameBytes, sizeof header + 3);
    EXPECT_EQ(header.Code, uint32_t(IOCTL_QUERY_OBJECT_NAME));
    EXPECT_EQ(header.OutputLength, 2048u);
    EXPECT_EQ(stream.substr(sizeof header, 3), "abc");
    // The second: its output room cut to what the helper answers at most.
    ASSERT_EQ(
        KvoReadRequest(stream.data() + frameBytes, stream.size() - frameBytes, header, frameBytes),
        TKvoFrameState::Whole);
    EXPECT_EQ(header.OutputLength, KVO_FRAME_MAX_OUTPUT);
    EXPECT_EQ(KvoFrameRequestStatus(&header), KVO_STATUS_SUCCESS);

    KvoFrameRequest hidden = KvoRequestHeader(IOCTL_READ_IDT, 0, 0);
    hidden.InputLength = KVO_FRAME_MAX_INPUT + 1;
    std::string broken(reinterpret_cast<const char*>(&hidden), sizeof hidden);
    EXPECT_EQ(KvoReadRequest(broken.data(), broken.size(), header, frameBytes),
              TKvoFrameState::Broken);
    broken = std::string(sizeof hidden, 'x');
    EXPECT_EQ(KvoReadRequest(broken.data(), broken.size(), header, frameBytes),
              TKvoFrameState::Broken);
}

// A failure carries no bytes; a reply with more than the request's room breaks the stream.
TEST(KvoFrames, RepliesReadBackWithinTheirRoom)
{
    const char output[] = "12345678";
    std::string stream;
    KvoAppendReply(stream, KVO_STATUS_SUCCESS, output, 8);
    KvoAppendReply(stream, KVO_STATUS_ACCESS_DENIED, output, 8);
    ASSERT_EQ(stream.size(), 2 * sizeof(KvoFrameReply) + 8);

    KvoFrameReply header;
    size_t frameBytes = 0;
    EXPECT_EQ(KvoReadReply(stream.data(), sizeof header + 7, 8, header, frameBytes),
              TKvoFrameState::Partial);
    ASSERT_EQ(KvoReadReply(stream.data(), stream.size(), 8, header, frameBytes),
              TKvoFrameState::Whole);
    EXPECT_EQ(header.Information, 8u);
    EXPECT_EQ(frameBytes, sizeof header + 8);
    EXPECT_EQ(KvoReadReply(stream.data(), stream.size(), 7, header, frameBytes),
              TKvoFrameState::Broken);
    ASSERT_EQ(KvoReadReply(stream.data() + sizeof header + 8, sizeof header, 0, header, frameBytes),
              TKvoFrameState::Whole);
    EXPECT_EQ(header.Status, KVO_STATUS_ACCESS_DENIED);
    EXPECT_EQ(header.Information, 0u);
    const std::string request(sizeof(KvoFrameRequest), '\0');
    EXPECT_EQ(KvoReadReply(request.data(), request.size(), 8, header, frameBytes),
              TKvoFrameState::Broken);
}

}  // namespace
