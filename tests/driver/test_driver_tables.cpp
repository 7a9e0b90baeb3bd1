// The interrupt table, the service descriptor table and unknown requests.
#include "DriverFixture.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> Pattern(size_t bytes)
{
    std::vector<unsigned char> v(bytes);
    for (size_t i = 0; i < bytes; ++i) v[i] = (unsigned char)(i * 7 + 3);
    return v;
}

struct LengthCase {
    // The offset of the table's last byte, as the processor's register holds it, so the table is
    // one byte longer.
    ULONG Limit;
    ULONG OutputLength;
    NTSTATUS Status;
};

// gtest finds this by its name and uses it to describe the parameter, in place of a dump of the
// structure's bytes.
void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << "limit " << c.Limit << ", room " << c.OutputLength;
}

class IdtRequest : public DriverTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(IdtRequest, CopiesLimitPlusOneBytesWhenTheyFit)
{
    const LengthCase& c = GetParam();
    std::vector<unsigned char> idt = Pattern(c.Limit + 1);
    // The register's limit has 16 bits, while Limit is wider so that Limit + 1 can reach 65,536.
    ntk::SetIdtRegister(idt.data(), (USHORT)c.Limit);

    // Input is ignored.
    const unsigned char input[16] = {1, 2, 3};
    ntk::Completion reply = Control(IOCTL_READ_IDT, input, sizeof input, c.OutputLength);
    EXPECT_EQ(reply.Status, c.Status);
    if (c.Status == STATUS_SUCCESS) {
        EXPECT_EQ(reply.Information, c.Limit + 1);
        // Comparing vectors compares their sizes too: a room of 65536 for a 2,048-byte table must
        // still return 2,048 bytes.
        EXPECT_EQ(reply.Output, idt);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, IdtRequest,
    ::testing::Values(LengthCase{0x7FF, 2047, STATUS_BUFFER_TOO_SMALL},
                      LengthCase{0x7FF, 2048, STATUS_SUCCESS},
                      LengthCase{0x7FF, 65536, STATUS_SUCCESS},
                      LengthCase{0xFFF, 4095, STATUS_BUFFER_TOO_SMALL},  // 256 x86-64 gates
                      LengthCase{0xFFF, 4096, STATUS_SUCCESS},
                      LengthCase{0xFFFF, 65535, STATUS_BUFFER_TOO_SMALL},  // the largest table
                      LengthCase{0xFFFF, 65536, STATUS_SUCCESS},
                      LengthCase{0, 0, STATUS_BUFFER_TOO_SMALL}, LengthCase{0, 1, STATUS_SUCCESS}),
    [](const auto& info) {
        return "Limit" + std::to_string(info.param.Limit) + "Room" +
               std::to_string(info.param.OutputLength);
    });

TEST_F(DriverTest, AnIdtThatCannotBeReadIsRefusedAndTheDriverGoesOn)
{
    // The register names memory that is not mapped, as in a host that runs the driver in a
    // process of its own.
    ntk::SetIdtRegister((const void*)(ULONG_PTR)0x10, 0x7FF);
    ntk::Completion reply = Control(IOCTL_READ_IDT, nullptr, 0, 2048);
    EXPECT_EQ(reply.Status, STATUS_ACCESS_DENIED);

    std::vector<unsigned char> idt = Pattern(0x800);
    ntk::SetIdtRegister(idt.data(), 0x7FF);
    reply = Control(IOCTL_READ_IDT, nullptr, 0, 2048);
    EXPECT_EQ(reply.Status, STATUS_SUCCESS);
    EXPECT_EQ(reply.Output, idt);
}

// A small service table: routine addresses, a counter table that may be present, argument
// bytes, and the descriptor that points at them.
class ServiceTable : public DriverTest {
protected:
    // Fills the descriptor's four words: routine addresses, counters, number of services and
    // argument bytes. Each test calls it before its first request, since the driver's answers come
    // from these words.
    void Describe(ULONG_PTR counters, ULONG_PTR limit)
    {
        KeServiceDescriptorTable[0] = (ULONG_PTR)routines;
        KeServiceDescriptorTable[1] = counters;
        KeServiceDescriptorTable[2] = limit;
        KeServiceDescriptorTable[3] = (ULONG_PTR)arguments;
    }

    ULONG CountReply()
    {
        ntk::Completion c = Control(IOCTL_GET_SERVICE_COUNT, nullptr, 0, 4);
        EXPECT_EQ(c.Status, STATUS_SUCCESS);
        EXPECT_EQ(c.Information, 4u);
        ULONG count = 0;
        if (c.Output.size() == 4) std::memcpy(&count, c.Output.data(), 4);
        return count;
    }

    // The expected reply is all addresses first, then one argument byte per service, not pairs.
    // With 8-byte addresses, 3 services give 24 + 3 = 27 bytes. count must not exceed kServices,
    // the size of the arrays copied from.
    std::vector<unsigned char> ExpectedTable(size_t count) const
    {
        std::vector<unsigned char> v(count * sizeof(KVO_ADDRESS) + count);
        std::memcpy(v.data(), routines, count * sizeof(KVO_ADDRESS));
        std::memcpy(v.data() + count * sizeof(KVO_ADDRESS), arguments, count);
        return v;
    }

    static constexpr ULONG kServices = 3;
    // Kernel addresses of this build's width.
    static constexpr ULONG_PTR kBase =
        sizeof(void*) == 8 ? (ULONG_PTR)0xFFFFF80001234560ull : (ULONG_PTR)0x80123450u;
    ULONG_PTR routines[kServices] = {kBase, kBase + 0x10, kBase + 0x20};
    ULONG counters[kServices] = {};
    unsigned char arguments[kServices] = {4, 44, 0};
};

TEST_F(ServiceTable, CountNeedsFourBytes)
{
    Describe(0, kServices);
    EXPECT_EQ(Control(IOCTL_GET_SERVICE_COUNT, nullptr, 0, 3).Status, STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(CountReply(), kServices);
    EXPECT_EQ(Control(IOCTL_GET_SERVICE_COUNT, nullptr, 0, 64).Information, 4u);
}

TEST_F(ServiceTable, TableNeedsRoomForEveryAddressAndArgumentByte)
{
    Describe(0, kServices);
    const ULONG exact = kServices * KVO_SERVICE_ENTRY_BYTES;
    EXPECT_EQ(Control(IOCTL_READ_SERVICE_TABLE, nullptr, 0, exact - 1).Status,
              STATUS_BUFFER_TOO_SMALL);
    // Spare room must change neither the byte count nor the contents.
    for (ULONG room : {exact, exact + 100}) {
        ntk::Completion c = Control(IOCTL_READ_SERVICE_TABLE, nullptr, 0, room);
        EXPECT_EQ(c.Status, STATUS_SUCCESS);
        EXPECT_EQ(c.Information, exact);
        EXPECT_EQ(c.Output, ExpectedTable(kServices));
    }
}

TEST_F(ServiceTable, AnEmptyTableSucceedsWithNoBytes)
{
    // Unlike the interrupt table, which has at least one byte, this table can be empty, and then a
    // room of 0 is enough.
    Describe(0, 0);
    EXPECT_EQ(CountReply(), 0u);
    ntk::Completion c = Control(IOCTL_READ_SERVICE_TABLE, nullptr, 0, 0);
    EXPECT_EQ(c.Status, STATUS_SUCCESS);
    EXPECT_EQ(c.Information, 0u);
}

TEST_F(ServiceTable, ACounterTableDoesNotTurnTheCountIntoAnAddress)
{
    // Word 2 minus word 1 would be a wrapped address here; the tables hold word 2 entries.
    Describe((ULONG_PTR)counters, kServices);
    EXPECT_EQ(CountReply(), kServices);
    ntk::Completion c =
        Control(IOCTL_READ_SERVICE_TABLE, nullptr, 0, kServices * KVO_SERVICE_ENTRY_BYTES);
    EXPECT_EQ(c.Status, STATUS_SUCCESS);
    EXPECT_EQ(c.Output, ExpectedTable(kServices));
}

TEST_F(ServiceTable, AHugeCountNeverWrapsIntoASmallByteCount)
{
    // The smallest count whose 32-bit byte count wraps around: count x entry = 2^32 + small.
    const uint64_t wraps = (uint64_t(1) << 32) / KVO_SERVICE_ENTRY_BYTES + 1;
    // With 9-byte entries, wraps is 477,218,589 and the product 4,294,967,301, which is 2^32 + 5,
    // so wrapped is 5.
    const ULONG wrapped = (ULONG)(wraps * KVO_SERVICE_ENTRY_BYTES);
    ASSERT_LT(wrapped, 16u);
    for (uint64_t count : {wraps, uint64_t(0xFFFFFFFF)}) {
        // The arrays still hold three entries, so the request has to be refused before any entry
        // is read.
        Describe(0, (ULONG_PTR)count);
        EXPECT_EQ(CountReply(), (ULONG)count);
        // A size worked out in 32 bits would come to 5 for the first count and fit both rooms; the
        // true size fits neither.
        for (ULONG room : {wrapped, ULONG(1) << 20})
            EXPECT_EQ(Control(IOCTL_READ_SERVICE_TABLE, nullptr, 0, room).Status,
                      STATUS_BUFFER_TOO_SMALL)
                << "count " << count << ", room " << room;
    }
}

class UnknownCode : public DriverTest, public ::testing::WithParamInterface<ULONG> {};

TEST_P(UnknownCode, IsAnInvalidDeviceRequest)
{
    unsigned char input[8] = {};
    // Input and room are ample, so that the code alone is the reason for the refusal.
    ntk::Completion c = Control(GetParam(), input, sizeof input, 2048);
    EXPECT_EQ(c.Status, STATUS_INVALID_DEVICE_REQUEST);
    EXPECT_EQ(c.Information, 0u);
}

INSTANTIATE_TEST_SUITE_P(Codes, UnknownCode,
                         ::testing::Values(0u, KVO_CTL_CODE(0x804u),  // the next function
                                           IOCTL_READ_IDT | 1u,       // another transfer method
                                           IOCTL_READ_IDT &
                                               ~(KVO_FILE_READ_ACCESS << 14),  // any access
                                           0x00226000u,  // another device type
                                           0xFFFFFFFFu),
                         [](const auto& info) {
                             char text[16];
                             std::snprintf(text, sizeof text, "Code%08X", info.param);
                             return std::string(text);
                         });

}  // namespace
