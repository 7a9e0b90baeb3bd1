#include "soak/HelperLoad.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <random>

#include "shared/KvoProtocol.h"

namespace {

class THelperProcess {
public:
    bool Start(const std::string& binary, std::string& error)
    {
        char pattern[] = "/tmp/vt-soak-helper-XXXXXX";
        if (!mkdtemp(pattern)) return Fail(error, "mkdtemp");
        folder_ = pattern;
        socket_ = folder_ + "/device/kvo";
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return Fail(error, "pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(ready[1], 3);
            execl(binary.c_str(), binary.c_str(), "--device", socket_.c_str(), "--ready-fd", "3",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        char byte = 0;
        pollfd watch{ready[0], POLLIN, 0};
        const bool started = poll(&watch, 1, 10000) == 1 && read(ready[0], &byte, 1) == 1;
        close(ready[0]);
        if (!started) return Fail(error, "the helper did not start");
        return true;
    }
    ~THelperProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (!folder_.empty()) {
            rmdir((folder_ + "/device").c_str());
            rmdir(folder_.c_str());
        }
    }
    bool Alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }
    long RssKb() const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
        return -1;
    }
    const std::string& Socket() const { return socket_; }

private:
    static bool Fail(std::string& error, const char* what)
    {
        error = std::string(what) + ": " + std::strerror(errno);
        return false;
    }
    std::string folder_, socket_;
    pid_t pid_ = -1;
};

bool SendAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent <= 0) return false;
        done += size_t(sent);
    }
    return true;
}

bool ReceiveAll(int fd, void* buffer, size_t size)
{
    auto* bytes = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < size) {
        pollfd watch{fd, POLLIN, 0};
        if (poll(&watch, 1, 10000) != 1) return false;
        const ssize_t got = recv(fd, bytes + done, size - done, 0);
        if (got <= 0) return false;
        done += size_t(got);
    }
    return true;
}

// A reply and its output; false when the connection ends first.
bool ReadReply(int fd, KvoFrameReply& reply)
{
    if (!ReceiveAll(fd, &reply, sizeof reply) || reply.Magic != KVO_FRAME_REPLY_MAGIC) return false;
    std::string output(reply.Information, '\0');
    return reply.Information == 0 || ReceiveAll(fd, &output[0], output.size());
}

// A connection past its greeting; -1 when the device refuses it. The device serves one client:
// right after the last one left, a newcomer may be turned away once or twice.
int Connect(const std::string& path, int32_t* greeting = nullptr)
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        KvoFrameReply hello{};
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            !ReceiveAll(fd, &hello, sizeof hello)) {
            if (greeting) *greeting = -1;
            close(fd);
            return -1;
        }
        if (greeting) *greeting = hello.Status;
        if (hello.Status == KVO_STATUS_SUCCESS) return fd;
        close(fd);
        if (hello.Status != KVO_STATUS_SHARING_VIOLATION) return -1;
        usleep(2000);
    }
    return -1;
}

std::string Frame(uint32_t code, const std::string& input, uint32_t outputLength,
                  uint16_t version = KVO_FRAME_VERSION)
{
    KvoFrameRequest request{KVO_FRAME_REQUEST_MAGIC,
                            version,
                            0,
                            code,
                            static_cast<uint32_t>(input.size()),
                            outputLength};
    return std::string(reinterpret_cast<const char*>(&request), sizeof request) + input;
}

// What every case ends with: a new connection whose valid request is answered.
bool AnswersAValidRequest(const std::string& path)
{
    const int fd = Connect(path);
    if (fd < 0) return false;
    KvoFrameReply reply{};
    const bool answered = SendAll(fd, Frame(IOCTL_GET_SERVICE_COUNT, "", 4)) &&
                          ReadReply(fd, reply) && reply.Status == KVO_STATUS_SUCCESS &&
                          reply.Information == KVO_SERVICE_COUNT_BYTES;
    close(fd);
    return answered;
}

// Sends the bytes on a connection of their own, reads whatever comes back until the helper
// ends the connection or stays silent, then closes it.
void SendAndDrain(const std::string& path, const std::string& bytes, bool closeEarly = false)
{
    const int fd = Connect(path);
    if (fd < 0) return;
    SendAll(fd, bytes);
    if (!closeEarly) {
        char sink[65536];
        for (;;) {
            pollfd watch{fd, POLLIN, 0};
            if (poll(&watch, 1, 200) != 1 || recv(fd, sink, sizeof sink, 0) <= 0) break;
        }
    }
    close(fd);
}

const uint32_t kCodes[] = {IOCTL_READ_IDT, IOCTL_GET_SERVICE_COUNT, IOCTL_READ_SERVICE_TABLE,
                           IOCTL_QUERY_OBJECT_NAME};

// Frames with mostly valid headers, a batch at a time so that neither side's buffer fills.
size_t RandomFrames(const std::string& path, size_t count, std::mt19937& random)
{
    const int fd = Connect(path);
    if (fd < 0) return 0;
    size_t sent = 0;
    while (sent < count) {
        std::string batch;
        size_t inBatch = 0;
        for (; inBatch < 32 && sent + inBatch < count; ++inBatch) {
            const uint32_t pick = random() % 100;
            const uint32_t code = pick < 90 ? kCodes[random() % 4] : uint32_t(random());
            const uint16_t version = pick % 10 == 3 ? uint16_t(random()) : KVO_FRAME_VERSION;
            std::string input(random() % (pick < 50 ? 16 : KVO_FRAME_MAX_INPUT + 1), '\0');
            for (char& c : input) c = char(random());
            if (input.size() >= 8 && pick < 70) {
                // A reference to one of our own descriptors, or a process that is not there.
                const uint64_t reference =
                    (uint64_t(pick < 60 ? getpid() : random()) << 32) | (random() % 8);
                std::memcpy(&input[0], &reference, 8);
            }
            const uint32_t room =
                pick < 80 ? random() % 8192 : random() % (KVO_FRAME_MAX_OUTPUT + 2);
            batch += Frame(code, input, room, version);
        }
        if (!SendAll(fd, batch)) break;
        size_t answered = 0;
        KvoFrameReply reply{};
        while (answered < inBatch && ReadReply(fd, reply)) ++answered;
        sent += answered;
        if (answered < inBatch) break;
    }
    close(fd);
    return sent;
}

int UnprivilegedConnection(const std::string& path)
{
    if (geteuid() != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        int32_t greeting = 0;
        const int fd = Connect(path, &greeting);
        _exit(fd < 0 ? 0 : 1);  // 0: refused (by the folder's rights or the greeting)
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}

}  // namespace

THelperLoadResult RunHelperLoad(const std::string& helperBinary, size_t randomFrames, unsigned seed)
{
    THelperLoadResult result;
    THelperProcess helper;
    if (!helper.Start(helperBinary, result.Error)) return result;
    const std::string& path = helper.Socket();
    if (!AnswersAValidRequest(path)) {
        result.Error = "the helper does not answer a valid request";
        return result;
    }
    std::mt19937 random(seed);
    // Every request once first: what the helper loads on first use (the kernel's symbols) is
    // not growth.
    RandomFrames(path, 64, random);
    result.RssBeforeKb = helper.RssKb();

    auto record = [&](const std::string& name, size_t frames) {
        result.Cases.push_back({name, frames, helper.Alive() && AnswersAValidRequest(path)});
    };

    std::string noise(4096, '\0');
    for (char& c : noise) c = char(random());
    SendAndDrain(path, noise);
    record("random bytes", 1);

    KvoFrameRequest huge{KVO_FRAME_REQUEST_MAGIC, KVO_FRAME_VERSION, 0,
                         IOCTL_QUERY_OBJECT_NAME, 0xFFFFFFFFu,       64};
    SendAndDrain(path, std::string(reinterpret_cast<const char*>(&huge), sizeof huge));
    record("huge input length", 1);

    const std::string whole = Frame(IOCTL_QUERY_OBJECT_NAME, std::string(8, '\1'), 512);
    for (size_t cut : {size_t(1), sizeof(KvoFrameRequest) - 1, sizeof(KvoFrameRequest) + 3})
        SendAndDrain(path, whole.substr(0, cut), true);
    record("truncated frames", 3);

    std::string zero;
    for (const uint32_t code : kCodes) zero += Frame(code, "", 0);
    for (const uint32_t code : kCodes) zero += Frame(code, "", KVO_FRAME_MAX_OUTPUT);
    SendAndDrain(path, zero);
    record("zero-length requests", 8);

    std::string unknown;
    for (const uint32_t code : {0u, 0x87006010u, 0x87006001u, 0xFFFFFFFFu, 0x12345678u})
        unknown += Frame(code, std::string(8, '\0'), 64);
    SendAndDrain(path, unknown);
    record("unknown codes", 5);

    record("random frames", RandomFrames(path, randomFrames, random));
    if (result.Cases.back().Frames != randomFrames) result.Cases.back().Survived = false;

    result.RssAfterKb = helper.RssKb();
    result.UnprivilegedRefused = UnprivilegedConnection(path);
    return result;
}
