// The helper's pure parts: socket tables, name conversion and the framing.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <sys/socket.h>

#include <cstring>

#include "driver/linux/DeviceServer.h"
#include "driver/linux/ObjectNames.h"
#include "driver/linux/SockDiag.h"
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

TEST(SocketTables, AUnixLineThatIsNotWholeOrAnInodeListedTwiceNamesNothing)
{
    // An abstract name holding newlines ends its own line early and adds lines of its making:
    // one that names a root process's unnamed socket (inode 95), one a socket of its own.
    TSocketNames names;
    ParseUnixTable(
        "Num       RefCount Protocol Flags    Type St Inode Path\n"
        "000000005cddf862: 00000003 00000000 00000000 0001 03    95\n"
        "00000000aaaaaaaa: 00000002 00000000 00010000 0001 01  3003 @x\n"
        "0000000000000000: 00000002 00000000 00010000 0001 01    95 FAKE-NAME\n"
        "0000000000000001: 00000002 00000000 00010000 0001 01  4004 /run/FORGED\n"
        "0000000000000001: 2 0 0 1 1 5005 /run/not-in-the-kernel's-form\n"
        "0000000093033bd3: 00000002 00000000 00010000 0001 01  3001 /run/real.sock\n",
        names);
    EXPECT_EQ(names.count(95), 0u);
    EXPECT_EQ(names.count(5005), 0u);
    EXPECT_EQ(names[3001], "UNIX /run/real.sock");
    // What the text cannot tell apart from a real line (4004) is why the helper reads the
    // kernel's binary records first.
}

namespace {

// One netlink message of a sock_diag dump: the header, the record and its attributes.
std::string DiagMessage(uint16_t type, const void* record, size_t size,
                        const std::string& attributes = "")
{
    nlmsghdr header = {};
    header.nlmsg_type = type;
    header.nlmsg_len = static_cast<uint32_t>(NLMSG_HDRLEN + NLMSG_ALIGN(size) + attributes.size());
    std::string message(reinterpret_cast<const char*>(&header), sizeof header);
    message.append(NLMSG_HDRLEN - sizeof header, '\0');
    message.append(static_cast<const char*>(record), size);
    message.append(NLMSG_ALIGN(size) - size, '\0');
    message += attributes;
    message.append(NLMSG_ALIGN(message.size()) - message.size(), '\0');
    return message;
}

std::string UnixName(const std::string& bytes)
{
    rtattr attribute = {};
    attribute.rta_type = UNIX_DIAG_NAME;
    attribute.rta_len = static_cast<unsigned short>(RTA_LENGTH(bytes.size()));
    std::string text(reinterpret_cast<const char*>(&attribute), sizeof attribute);
    text += bytes;
    text.append(RTA_ALIGN(text.size()) - text.size(), '\0');
    return text;
}

std::string UnixRecord(uint32_t inode, const std::string& name)
{
    unix_diag_msg record = {};
    record.udiag_family = AF_UNIX;
    record.udiag_ino = inode;
    return DiagMessage(SOCK_DIAG_BY_FAMILY, &record, sizeof record,
                       name.empty() ? "" : UnixName(name));
}

std::string InetRecord(bool v6, uint8_t state, const char* source, uint16_t sourcePort,
                       const char* destination, uint16_t destinationPort, uint32_t inode)
{
    inet_diag_msg record = {};
    record.idiag_family = v6 ? AF_INET6 : AF_INET;
    record.idiag_state = state;
    inet_pton(record.idiag_family, source, record.id.idiag_src);
    inet_pton(record.idiag_family, destination, record.id.idiag_dst);
    record.id.idiag_sport = htons(sourcePort);
    record.id.idiag_dport = htons(destinationPort);
    record.idiag_inode = inode;
    return DiagMessage(SOCK_DIAG_BY_FAMILY, &record, sizeof record);
}

std::string Done()
{
    const int status = 0;
    return DiagMessage(NLMSG_DONE, &status, sizeof status);
}

}  // namespace

TEST(SockDiag, RecordedRepliesNameSocketsByWhatTheKernelSays)
{
    TSocketNames names;
    const std::string unixReply =
        // A path as the kernel sends it, with the NUL that ends it; one without it too.
        UnixRecord(3001, std::string("/run/dbus/system_bus_socket\0", 28)) +
        UnixRecord(3005, "/run/no-terminator") + UnixRecord(95, "") +
        UnixRecord(3002, std::string("\0/tmp/.X11-unix/X0", 18)) +
        UnixRecord(3003, std::string("\0x\n0000: 00000002 00000000 00010000 0001 01 95 FAKE", 51)) +
        UnixRecord(3004, "/tmp/tab\there\x7f");
    EXPECT_EQ(ParseUnixDiagReply(unixReply.data(), unixReply.size(), names), TDiagProgress::More);
    EXPECT_EQ(names[3001], "UNIX /run/dbus/system_bus_socket");
    EXPECT_EQ(names.count(95), 0u);
    EXPECT_EQ(names[3002], "UNIX @/tmp/.X11-unix/X0");
    EXPECT_EQ(names[3003], "UNIX @x\\n0000: 00000002 00000000 00010000 0001 01 95 FAKE");
    EXPECT_EQ(names[3004], "UNIX /tmp/tab\\there\\x7f");
    EXPECT_EQ(names[3005], "UNIX /run/no-terminator");
    const std::string done = Done();
    EXPECT_EQ(ParseUnixDiagReply(done.data(), done.size(), names), TDiagProgress::Done);

    const struct {
        TInetTable Table;
        std::string Reply;
        const char* Name;
    } inet[] = {
        {TInetTable::Tcp, InetRecord(false, 1, "127.0.0.1", 8080, "127.0.0.1", 5432, 1),
         "TCP 127.0.0.1:8080 -> 127.0.0.1:5432 ESTABLISHED"},
        {TInetTable::Tcp, InetRecord(false, 10, "0.0.0.0", 2024, "0.0.0.0", 0, 2),
         "TCP 0.0.0.0:2024 LISTEN"},
        {TInetTable::Tcp6, InetRecord(true, 1, "::1", 8080, "::1", 54321, 4),
         "TCP [::1]:8080 -> [::1]:54321 ESTABLISHED"},
        {TInetTable::Udp, InetRecord(false, 7, "0.0.0.0", 53, "0.0.0.0", 0, 6), "UDP 0.0.0.0:53"},
        {TInetTable::Udp6, InetRecord(true, 1, "::", 40960, "2001:db8::1", 53, 8),
         "UDP [::]:40960 -> [2001:db8::1]:53"},
    };
    for (const auto& c : inet) {
        TSocketNames one;
        const std::string reply = c.Reply + Done();
        EXPECT_EQ(ParseInetDiagReply(c.Table, reply.data(), reply.size(), one),
                  TDiagProgress::Done);
        ASSERT_EQ(one.size(), 1u) << c.Name;
        EXPECT_EQ(one.begin()->second, c.Name);
    }
}

TEST(SockDiag, AnErrorOrAMalformedReplyFails)
{
    TSocketNames names;
    const int error = -1;
    const std::string refused = DiagMessage(NLMSG_ERROR, &error, sizeof error);
    EXPECT_EQ(ParseUnixDiagReply(refused.data(), refused.size(), names), TDiagProgress::Failed);
    std::string tooLong = UnixRecord(1, "/a");
    tooLong[0] = static_cast<char>(0xff);  // a length past the datagram
    EXPECT_EQ(ParseUnixDiagReply(tooLong.data(), tooLong.size(), names), TDiagProgress::Failed);
    const std::string cut = UnixRecord(2, "/b").substr(0, NLMSG_HDRLEN + 4);
    EXPECT_EQ(ParseUnixDiagReply(cut.data(), cut.size(), names), TDiagProgress::Failed);
    const unix_diag_msg small = {};
    const std::string shortRecord = DiagMessage(SOCK_DIAG_BY_FAMILY, &small, 4);
    EXPECT_EQ(ParseInetDiagReply(TInetTable::Tcp, shortRecord.data(), shortRecord.size(), names),
              TDiagProgress::Failed);
    EXPECT_TRUE(names.empty());
}
