// The client side of the device against a scripted helper: replies that arrive in pieces are
// put together, and a reply that breaks the framing fails the request and every later one.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/KernelFixtures.h"
#include "platform/Win32.h"
#include "platform/linux/Device.h"
#include "shared/KvoLinuxHelper.h"
#include "shared/KvoProtocol.h"

using namespace std::string_literals;  // names hold NULs: "n\0a\0"s keeps them

namespace {

std::string ReplyBytes(int32_t status, uint32_t information, const std::string& payload)
{
    KvoFrameReply reply{KVO_FRAME_REPLY_MAGIC, status, information};
    return std::string(reinterpret_cast<const char*>(&reply), sizeof reply) + payload;
}

// A helper that greets one client, then answers each request with the next scripted reply,
// each sent as the pieces given (a short pause between pieces lets them arrive apart).
class TScriptedHelper {
public:
    TScriptedHelper(const std::string& runRoot, std::vector<std::vector<std::string>> replies)
        : replies_(std::move(replies))
    {
        MakeFolders(runRoot + "/devices");
        vlinux::SetRunRoot(runRoot);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = vlinux::DeviceSocketPath("Scripted");
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        listener_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(listener_, 1), 0);
        thread_ = std::thread([this] { Serve(); });
    }
    // A test that stopped early must not leave the helper waiting for a client or a request.
    ~TScriptedHelper()
    {
        shutdown(listener_, SHUT_RDWR);
        const int client = client_.exchange(-1);
        if (client >= 0) shutdown(client, SHUT_RDWR);
        thread_.join();
        if (client >= 0) close(client);  // taken from the helper: closing it is ours
        close(listener_);
        vlinux::SetRunRoot(KVO_LINUX_RUN_ROOT);
    }
    std::vector<KvoFrameRequest> Requests;  // as the helper received them

private:
    void Serve()
    {
        const int client = accept(listener_, nullptr, nullptr);
        if (client < 0) return;
        client_ = client;
        const std::string greeting = ReplyBytes(KVO_STATUS_SUCCESS, 0, "");
        send(client, greeting.data(), greeting.size(), MSG_NOSIGNAL);
        for (const auto& pieces : replies_) {
            KvoFrameRequest request{};
            if (recv(client, &request, sizeof request, MSG_WAITALL) != sizeof request) break;
            std::vector<char> input(request.InputLength);
            if (!input.empty() && recv(client, input.data(), input.size(), MSG_WAITALL) !=
                                      static_cast<ssize_t>(input.size()))
                break;
            Requests.push_back(request);
            for (const auto& piece : pieces) {
                send(client, piece.data(), piece.size(), MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        // The script is over: the client sees the end of the stream.
        if (client_.exchange(-1) >= 0) close(client);
    }

    std::vector<std::vector<std::string>> replies_;
    int listener_ = -1;
    std::atomic<int> client_{-1};
    std::thread thread_;
};

BOOL Ask(HANDLE device, char* output, DWORD room, DWORD& returned)
{
    uint64_t reference = KvoObjectReference(1, 2);
    returned = 0;
    return DeviceIoControl(device, IOCTL_QUERY_OBJECT_NAME, &reference, sizeof reference, output,
                           room, &returned, nullptr);
}

}  // namespace

TEST(DeviceFraming, RepliesInPiecesArePutTogether)
{
    TTempFolder folder;
    const std::string whole = ReplyBytes(KVO_STATUS_SUCCESS, 6, "n\0a\0m\0"s);
    TScriptedHelper helper(
        folder.Path(),
        {
            {whole.substr(0, 5), whole.substr(5, 7), whole.substr(12)},  // header split, then bytes
            {ReplyBytes(KVO_STATUS_SUCCESS, 0, "")},                     // unnamed
            {ReplyBytes(KVO_STATUS_ACCESS_DENIED, 0, "")},  // refused: the stream is fine
            {ReplyBytes(KVO_STATUS_SUCCESS, 2, "o\0"s)},
        });
    const HANDLE device = CreateFileA("\\\\.\\Global\\Scripted", GENERIC_READ | GENERIC_WRITE, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();

    char output[64] = {};
    DWORD returned = 0;
    ASSERT_TRUE(Ask(device, output, 16, returned));
    EXPECT_EQ(std::string(output, returned), "n\0a\0m\0"s);
    EXPECT_TRUE(Ask(device, output, 16, returned));
    EXPECT_EQ(returned, 0u);
    EXPECT_FALSE(Ask(device, output, 16, returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    ASSERT_TRUE(Ask(device, output, 16, returned));
    EXPECT_EQ(std::string(output, returned), "o\0"s);
    CloseHandle(device);

    ASSERT_EQ(helper.Requests.size(), 4u);
    EXPECT_EQ(helper.Requests[0].Code, static_cast<uint32_t>(IOCTL_QUERY_OBJECT_NAME));
    EXPECT_EQ(helper.Requests[0].InputLength, 8u);
    EXPECT_EQ(helper.Requests[0].OutputLength, 16u);
}

TEST(DeviceFraming, AReplyThatBreaksTheFramingEndsTheConversation)
{
    const struct {
        const char* What;
        std::string Reply;
    } cases[] = {
        {"more bytes than the header says", ReplyBytes(KVO_STATUS_SUCCESS, 2, "o\0xx"s)},
        {"more bytes than the caller has room for", ReplyBytes(KVO_STATUS_SUCCESS, 40, "")},
        {"a wrong magic", std::string(sizeof(KvoFrameReply), 'x')},
        {"the helper hangs up mid-reply", ReplyBytes(KVO_STATUS_SUCCESS, 8, "ab")},
    };
    for (const auto& c : cases) {
        TTempFolder folder;
        // The second reply is never asked for: the device stays broken after the first.
        TScriptedHelper helper(folder.Path(), {{c.Reply}});
        const HANDLE device = CreateFileA("\\\\.\\Scripted", GENERIC_READ, 0, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(device, INVALID_HANDLE_VALUE) << c.What;
        char output[16] = {};
        DWORD returned = 99;
        EXPECT_FALSE(Ask(device, output, sizeof output, returned)) << c.What;
        EXPECT_EQ(returned, 0u) << c.What;
        EXPECT_FALSE(Ask(device, output, sizeof output, returned)) << c.What;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(EPIPE)) << c.What;
        CloseHandle(device);
    }
}

namespace {

BOOL Send(HANDLE device, char* output, DWORD room, OVERLAPPED& overlapped)
{
    uint64_t reference = KvoObjectReference(1, 2);
    DWORD returned = 0;
    overlapped = OVERLAPPED{};
    return DeviceIoControl(device, IOCTL_QUERY_OBJECT_NAME, &reference, sizeof reference, output,
                           room, &returned, &overlapped);
}

}  // namespace

// Overlapped requests are all sent before a reply is read; each result is its own reply, in
// the order sent, whichever result is asked for first.
TEST(DeviceFraming, OverlappedRequestsGetTheirRepliesInOrder)
{
    TTempFolder folder;
    const std::string split = ReplyBytes(KVO_STATUS_SUCCESS, 4, "a\0b\0"s);
    TScriptedHelper helper(folder.Path(), {
                                              {split.substr(0, 7), split.substr(7)},
                                              {ReplyBytes(KVO_STATUS_ACCESS_DENIED, 0, "")},
                                              {ReplyBytes(KVO_STATUS_SUCCESS, 2, "c\0"s)},
                                              {ReplyBytes(KVO_STATUS_SUCCESS, 2, "d\0"s)},
                                          });
    const HANDLE device = CreateFileA("\\\\.\\Scripted", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();

    char outputs[3][16] = {};
    OVERLAPPED overlapped[3];
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Send(device, outputs[i], sizeof outputs[i], overlapped[i]));
        EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    }
    DWORD bytes = 99;
    ASSERT_TRUE(GetOverlappedResult(device, &overlapped[2], &bytes, TRUE));  // the last first
    EXPECT_EQ(std::string(outputs[2], bytes), "c\0"s);
    ASSERT_TRUE(GetOverlappedResult(device, &overlapped[0], &bytes, TRUE));
    EXPECT_EQ(std::string(outputs[0], bytes), "a\0b\0"s);
    EXPECT_FALSE(GetOverlappedResult(device, &overlapped[1], &bytes, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(bytes, 0u);

    // A request without an OVERLAPPED after them gets its own reply.
    char output[16] = {};
    ASSERT_TRUE(Ask(device, output, sizeof output, bytes));
    EXPECT_EQ(std::string(output, bytes), "d\0"s);
    CloseHandle(device);
    EXPECT_EQ(helper.Requests.size(), 4u);
}

// A result asked for without waiting sends what is still held back, so that asking again
// and again, as a poll does, ends with the reply instead of waiting for ever.
TEST(DeviceFraming, AResultAskedForWithoutWaitingArrives)
{
    TTempFolder folder;
    TScriptedHelper helper(folder.Path(), {{ReplyBytes(KVO_STATUS_SUCCESS, 2, "a\0"s)}});
    const HANDLE device = CreateFileA("\\\\.\\Scripted", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
    char output[16] = {};
    OVERLAPPED overlapped;
    EXPECT_FALSE(Send(device, output, sizeof output, overlapped));
    DWORD bytes = 0;
    bool done = false;
    for (int attempt = 0; attempt < 5000 && !done; ++attempt) {
        done = GetOverlappedResult(device, &overlapped, &bytes, FALSE) != FALSE;
        if (!done) {
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_INCOMPLETE));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(std::string(output, bytes), "a\0"s);
    CloseHandle(device);
    EXPECT_EQ(helper.Requests.size(), 1u);
}

// When the helper hangs up, every request still on its way fails, and so does the next one.
TEST(DeviceFraming, AnEndedStreamFailsEveryPendingRequest)
{
    TTempFolder folder;
    TScriptedHelper helper(folder.Path(), {{ReplyBytes(KVO_STATUS_SUCCESS, 2, "a\0"s)}});
    const HANDLE device = CreateFileA("\\\\.\\Scripted", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
    char outputs[3][16] = {};
    OVERLAPPED overlapped[3];
    for (int i = 0; i < 3; ++i) Send(device, outputs[i], sizeof outputs[i], overlapped[i]);
    DWORD bytes = 0;
    EXPECT_TRUE(GetOverlappedResult(device, &overlapped[0], &bytes, TRUE));
    for (int i = 1; i < 3; ++i) {
        EXPECT_FALSE(GetOverlappedResult(device, &overlapped[i], &bytes, TRUE)) << i;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(EPIPE)) << i;
    }
    char output[16] = {};
    EXPECT_FALSE(Ask(device, output, sizeof output, bytes));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(EPIPE));
    CloseHandle(device);
}
