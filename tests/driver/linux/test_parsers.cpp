// The helper's pure parts: socket tables, name conversion and the framing.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/linux/DeviceServer.h"
#include "driver/linux/ObjectNames.h"
#include "driver/linux/SocketTables.h"

namespace {

const char kInetHeader[] =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n";

std::string InetLine(const std::string& local, const std::string& remote, const char* state,
                     unsigned inode)
{
    return "   0: " + local + " " + remote + " " + state +
           " 00000000:00000000 00:00000000 00000000     0        0 " + std::to_string(inode) +
           " 1 0000000000000000 20 4 30 10 -1\n";
}

}  // namespace

TEST(SocketTables, InetSocketsAreNamedByTheirEndpoints)
{
    const struct {
        TInetTable Table;
        std::string Line;
        const char* Name;
    } cases[] = {
        {TInetTable::Tcp, InetLine("0100007F:1F90", "0100007F:1538", "01", 1),
         "TCP 127.0.0.1:8080 -> 127.0.0.1:5432 ESTABLISHED"},
        {TInetTable::Tcp, InetLine("00000000:07E8", "00000000:0000", "0A", 2),
         "TCP 0.0.0.0:2024 LISTEN"},
        {TInetTable::Tcp, InetLine("0A00020F:C350", "5DB8D822:01BB", "06", 3),
         "TCP 15.2.0.10:50000 -> 34.216.184.93:443 TIME_WAIT"},
        {TInetTable::Tcp6,
         InetLine("00000000000000000000000001000000:1F90", "00000000000000000000000001000000:D431",
                  "01", 4),
         "TCP [::1]:8080 -> [::1]:54321 ESTABLISHED"},
        {TInetTable::Tcp6,
         InetLine("0000000000000000FFFF00000100007F:0050", "00000000000000000000000000000000:0000",
                  "0A", 5),
         "TCP [::ffff:127.0.0.1]:80 LISTEN"},
        {TInetTable::Udp, InetLine("00000000:0035", "00000000:0000", "07", 6), "UDP 0.0.0.0:53"},
        {TInetTable::Udp, InetLine("0100007F:A000", "0101A8C0:0035", "01", 7),
         "UDP 127.0.0.1:40960 -> 192.168.1.1:53"},
        {TInetTable::Udp6,
         InetLine("00000000000000000000000000000000:14E9", "00000000000000000000000000000000:0000",
                  "07", 8),
         "UDP [::]:5353"},
    };
    for (const auto& c : cases) {
        TSocketNames names;
        ParseInetTable(c.Table, kInetHeader + c.Line, names);
        ASSERT_EQ(names.size(), 1u) << c.Name;
        EXPECT_EQ(names.begin()->second, c.Name);
    }
}

TEST(SocketTables, GarbledLinesAreSkipped)
{
    const std::string text = std::string(kInetHeader) +
                             "   0: 0100007F 0100007F:1538 01 x x x x x 9\n"         // no port
                             "   1: 0100007F:1F90\n"                                 // cut short
                             "   2: 0100007G:1F90 0100007F:1538 01 a b c d e 10\n"   // not hex
                             "   3: 0100007F:1FFFF 0100007F:1538 01 a b c d e 11\n"  // port too big
                             + InetLine("0100007F:0016", "00000000:0000", "0A", 12);
    TSocketNames names;
    ParseInetTable(TInetTable::Tcp, text, names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[12], "TCP 127.0.0.1:22 LISTEN");
}

TEST(SocketTables, UnixSocketsWithAPathAreNamed)
{
    TSocketNames names;
    ParseUnixTable(
        "Num       RefCount Protocol Flags    Type St Inode Path\n"
        "0000000093033bd3: 00000002 00000000 00010000 0001 01 3001 /run/dbus/system bus socket\n"
        "000000005cddf862: 00000003 00000000 00000000 0001 03    95\n"
        "00000000aaaaaaaa: 00000002 00000000 00010000 0001 01 3002 @/tmp/.X11-unix/X0\n"
        "garbage\n",
        names);
    EXPECT_EQ(names.size(), 2u);
    EXPECT_EQ(names[3001], "UNIX /run/dbus/system bus socket");
    EXPECT_EQ(names[3002], "UNIX @/tmp/.X11-unix/X0");
    EXPECT_EQ(names.count(95), 0u);
}

TEST(NameToUtf16, ConvertsUtf8AndReplacesWhatIsNot)
{
    const struct {
        std::string Bytes;
        size_t Max;
        std::u16string Units;
    } cases[] = {
        {"/etc/passwd", 512, u"/etc/passwd"},
        {"/tmp/caf\xC3\xA9", 512, u"/tmp/caf\u00E9"},
        {"/x/\xF0\x9F\x98\x80", 512, u"/x/\U0001F600"},
        {"/bad/\xFF\xC3", 512, u"/bad/\uFFFD\uFFFD"},  // not UTF-8, and a cut sequence
        {"\xC0\xAF", 512, u"\uFFFD\uFFFD"},            // an overlong slash
        {"\xED\xA0\x80", 512, u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
        {"abcdef", 4, u"abcd"},                        // the budget
        {"ab\xF0\x9F\x98\x80", 3, u"ab"},              // a pair is never split
    };
    for (const auto& c : cases) EXPECT_EQ(NameToUtf16(c.Bytes, c.Max), c.Units) << c.Bytes;
    EXPECT_EQ(NameToUtf16(std::string(600, 'x'), 512).size(), 512u);
}

namespace {

std::string Frame(uint32_t code, const std::string& input, uint32_t output,
                  uint32_t magic = KVO_FRAME_REQUEST_MAGIC, uint16_t version = KVO_FRAME_VERSION,
                  uint32_t declaredInput = ~0u)
{
    KvoFrameRequest header{};
    header.Magic = magic;
    header.Version = version;
    header.Code = code;
    header.InputLength = declaredInput == ~0u ? static_cast<uint32_t>(input.size()) : declaredInput;
    header.OutputLength = output;
    return std::string(reinterpret_cast<const char*>(&header), sizeof header) + input;
}

std::vector<KvoFrameReply> Replies(const std::string& bytes)
{
    std::vector<KvoFrameReply> replies;
    size_t at = 0;
    while (at + sizeof(KvoFrameReply) <= bytes.size()) {
        KvoFrameReply reply;
        std::memcpy(&reply, bytes.data() + at, sizeof reply);
        replies.push_back(reply);
        at += sizeof reply + reply.Information;
    }
    EXPECT_EQ(at, bytes.size());
    return replies;
}

}  // namespace

TEST(Framing, EachCompleteFrameGetsOneReply)
{
    THelperRequests helper(THelperSources{});
    std::string input = Frame(IOCTL_GET_SERVICE_COUNT, "", 4) + Frame(0x1234, "", 4) +
                        Frame(IOCTL_GET_SERVICE_COUNT, "", 3);
    const std::string partial = Frame(IOCTL_GET_SERVICE_COUNT, "", 4);
    input += partial.substr(0, 11);  // the next frame, cut short: it waits for the rest
    std::string output;
    EXPECT_TRUE(ProcessFrames(input, helper, output));
    const auto replies = Replies(output);
    ASSERT_EQ(replies.size(), 3u);
    EXPECT_EQ(replies[0].Magic, KVO_FRAME_REPLY_MAGIC);
    EXPECT_EQ(replies[0].Status, KVO_STATUS_SUCCESS);
    EXPECT_EQ(replies[0].Information, 4u);
    EXPECT_EQ(replies[1].Status, KVO_STATUS_INVALID_DEVICE_REQUEST);
    EXPECT_EQ(replies[2].Status, KVO_STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(replies[2].Information, 0u);
    EXPECT_EQ(input.size(), 11u);

    input += partial.substr(11);
    output.clear();
    EXPECT_TRUE(ProcessFrames(input, helper, output));
    EXPECT_EQ(Replies(output).size(), 1u);
    EXPECT_TRUE(input.empty());
}

TEST(Framing, BadFramesGetInvalidParameter)
{
    THelperRequests helper(THelperSources{});
    const struct {
        const char* What;
        std::string Bytes;
        bool KeepsConnection;
    } cases[] = {
        {"wrong version", Frame(IOCTL_GET_SERVICE_COUNT, "", 4, KVO_FRAME_REQUEST_MAGIC, 2), true},
        {"output too large", Frame(IOCTL_GET_SERVICE_COUNT, "", KVO_FRAME_MAX_OUTPUT + 1), true},
        {"wrong magic", Frame(IOCTL_GET_SERVICE_COUNT, "", 4, 0x11111111u), false},
        {"input too large",
         Frame(IOCTL_QUERY_OBJECT_NAME, "", 4, KVO_FRAME_REQUEST_MAGIC, KVO_FRAME_VERSION,
               KVO_FRAME_MAX_INPUT + 1),
         false},
    };
    for (const auto& c : cases) {
        std::string input = c.Bytes;
        std::string output;
        EXPECT_EQ(ProcessFrames(input, helper, output), c.KeepsConnection) << c.What;
        const auto replies = Replies(output);
        ASSERT_EQ(replies.size(), 1u) << c.What;
        EXPECT_EQ(replies[0].Status, KVO_STATUS_INVALID_PARAMETER) << c.What;
        EXPECT_EQ(replies[0].Information, 0u) << c.What;
    }
}

TEST(Framing, PeersAllowed)
{
    EXPECT_TRUE(PeerMayUseDevice(0, 0));
    EXPECT_TRUE(PeerMayUseDevice(0, 1000));
    EXPECT_TRUE(PeerMayUseDevice(1000, 1000));
    EXPECT_FALSE(PeerMayUseDevice(65534, 0));
    EXPECT_FALSE(PeerMayUseDevice(1001, 1000));
}
