#include "platform/linux/Device.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/Handles.h"
#include "platform/linux/UniqueFd.h"
#include "shared/KvoFrames.h"
#include "shared/KvoLinuxHelper.h"

namespace vlinux {

namespace {

constexpr int kReplyTimeoutMs = 30000;

// Most replies arrive within a few microseconds. Looking for one this long without sleeping
// spares the wake-up of a sleeping thread on every request; after that the read blocks.
constexpr auto kReplyWindow = std::chrono::microseconds(50);

std::string& RunRootStorage() {
    static std::string root = KVO_LINUX_RUN_ROOT;
    return root;
}

thread_local NTSTATUS lastDeviceStatus = STATUS_SUCCESS;

// Moves the message's parts past the first done bytes.
void AdvanceParts(msghdr& message, size_t done) {
    while (message.msg_iovlen && done >= message.msg_iov->iov_len) {
        done -= message.msg_iov->iov_len;
        ++message.msg_iov;
        --message.msg_iovlen;
    }
    if (message.msg_iovlen && done) {
        message.msg_iov->iov_base = static_cast<char*>(message.msg_iov->iov_base) + done;
        message.msg_iov->iov_len -= done;
    }
}

// Reads exactly size bytes, waiting at most timeoutMs for each part; false on end, error or
// timeout (errno says which).
bool ReceiveAll(int fd, void* buffer, size_t size, int timeoutMs) {
    size_t done = 0;
    while (done < size) {
        pollfd watched{fd, POLLIN, 0};
        const int ready = poll(&watched, 1, timeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) errno = ETIMEDOUT;
        if (ready <= 0) return false;
        const ssize_t got = recv(fd, static_cast<char*>(buffer) + done, size - done, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) errno = EPIPE;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

// Sends the parts as one message (one syscall in the usual case); false on error.
bool SendParts(int fd, iovec* parts, int count) {
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = static_cast<size_t>(count);
    while (message.msg_iovlen) {
        const ssize_t sent = sendmsg(fd, &message, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        AdvanceParts(message, static_cast<size_t>(sent));
    }
    return true;
}

// Receives a reply header and at most room bytes of output with as few reads as the stream
// allows (one, when the whole reply has arrived): the socket's receive timeout bounds each
// wait. False on end, error, timeout (errno ETIMEDOUT) or a reply that breaks the framing.
bool ReceiveReply(int fd, KvoFrameReply& reply, void* output, size_t room) {
    iovec parts[2] = {{&reply, sizeof reply}, {output, room}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = room ? 2 : 1;
    size_t done = 0;
    size_t wanted = sizeof reply;  // the header first; then its byte count tells the rest
    const auto windowEnds = std::chrono::steady_clock::now() + kReplyWindow;
    bool looking = true;
    while (done < wanted) {
        const ssize_t got = recvmsg(fd, &message, looking ? MSG_DONTWAIT : 0);
        if (looking && got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            looking = std::chrono::steady_clock::now() < windowEnds;
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) errno = ETIMEDOUT;
        if (got == 0) errno = EPIPE;
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
        if (done >= sizeof reply) {
            KvoFrameReply header;
            if (KvoReadReply(&reply, sizeof reply, room, header, wanted) ==
                TKvoFrameState::Broken) {
                errno = EPROTO;
                return false;
            }
            if (done > wanted) {  // more than this reply: the stream cannot be trusted
                errno = EPROTO;
                return false;
            }
        }
        AdvanceParts(message, static_cast<size_t>(got));
    }
    return true;
}

// Requests on their way at once at most: their replies must fit in the socket's buffers, or
// the helper would wait to send while this side still sends. A further one first takes the
// oldest reply.
constexpr size_t kMaxPending = 64;
// Unsent requests are sent at this many bytes at the latest.
constexpr size_t kOutboxBytes = 16384;

class DeviceObject : public HandleObject {
public:
    DeviceObject(UniqueFd socket, DWORD access) : socket_(std::move(socket)), access_(access) {}

    BOOL Control(DWORD code, LPVOID input, DWORD inputSize, LPVOID output, DWORD outputSize,
                 LPDWORD bytesReturned, OVERLAPPED* overlapped);
    BOOL Result(OVERLAPPED* overlapped, LPDWORD bytesTransferred, BOOL wait);
    // The helper has closed its end, or the stream broke: no request will be answered again.
    bool Lost();

private:
    struct Pending {
        OVERLAPPED* Overlapped;
        void* Output;
        size_t Room;
    };
    bool Fill(size_t bytes);
    bool Flush();
    bool CompleteOldest();
    bool CompleteAll();
    void Break(int error);

    std::mutex lock_;  // one caller at a time; replies are taken in the order sent
    UniqueFd socket_;
    const int fd_ = socket_.Get();
    DWORD access_;
    bool broken_ = false;  // the stream lost its framing; the helper is no longer reachable
    std::deque<Pending> pending_;
    // Requests of pending calls not sent yet: they go out together, in one send, when a
    // reply is waited for or the outbox is full, so that a batch costs a few system calls
    // instead of a few per request.
    std::string outbox_;
    std::string inbox_;  // bytes of pending replies received ahead
    size_t inboxAt_ = 0;
};

bool DeviceObject::Lost() {
    std::lock_guard<std::mutex> guard(lock_);
    if (broken_) return true;
    pollfd watched{fd_, POLLRDHUP, 0};
    return poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// Receives until the inbox holds bytes unread bytes, sending the held-back requests first
// when it must wait; false on end, error or timeout.
bool DeviceObject::Fill(size_t bytes) {
    char chunk[65536];
    while (inbox_.size() - inboxAt_ < bytes) {
        // Whatever waits to be sent goes out before a reply is waited for.
        if (!Flush()) return false;
        pollfd watched{fd_, POLLIN, 0};
        const int ready = poll(&watched, 1, kReplyTimeoutMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) errno = ETIMEDOUT;
        if (ready <= 0) return false;
        const ssize_t got = recv(fd_, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got == 0) errno = EPIPE;
        if (got <= 0) return false;
        inbox_.erase(0, inboxAt_);
        inboxAt_ = 0;
        inbox_.append(chunk, static_cast<size_t>(got));
    }
    return true;
}

bool DeviceObject::Flush() {
    if (outbox_.empty()) return true;
    iovec part{outbox_.data(), outbox_.size()};
    const bool sent = SendParts(fd_, &part, 1);
    outbox_.clear();
    return sent;
}

void DeviceObject::Break(int error) {
    broken_ = true;
    outbox_.clear();
    for (const Pending& pending : pending_) {
        pending.Overlapped->Internal = static_cast<ULONG_PTR>(STATUS_PIPE_BROKEN);
        pending.Overlapped->InternalHigh = static_cast<ULONG_PTR>(error);
    }
    pending_.clear();
    inbox_.clear();
    inboxAt_ = 0;
}

// Takes the reply of the oldest pending request into its output and its OVERLAPPED.
bool DeviceObject::CompleteOldest() {
    const Pending pending = pending_.front();
    KvoFrameReply reply{};
    size_t frameBytes = sizeof reply;  // the header first; then its byte count tells the rest
    TKvoFrameState state = TKvoFrameState::Partial;
    errno = 0;
    while (state == TKvoFrameState::Partial && Fill(frameBytes))
        state = KvoReadReply(inbox_.data() + inboxAt_, inbox_.size() - inboxAt_, pending.Room,
                             reply, frameBytes);
    if (state != TKvoFrameState::Whole) {
        Break(state == TKvoFrameState::Broken || !errno ? EPROTO : errno);
        return false;
    }
    if (reply.Information)
        std::memcpy(pending.Output, inbox_.data() + inboxAt_ + sizeof reply, reply.Information);
    inboxAt_ += sizeof reply + reply.Information;
    pending_.pop_front();
    pending.Overlapped->Internal = static_cast<ULONG_PTR>(static_cast<uint32_t>(reply.Status));
    pending.Overlapped->InternalHigh = KVO_SUCCEEDED(reply.Status) ? reply.Information : 0;
    return true;
}

bool DeviceObject::CompleteAll() {
    while (!pending_.empty())
        if (!CompleteOldest()) return false;
    return true;
}

BOOL DeviceObject::Result(OVERLAPPED* overlapped, LPDWORD bytesTransferred, BOOL wait) {
    std::lock_guard<std::mutex> guard(lock_);
    if (bytesTransferred) *bytesTransferred = 0;
    const auto status = [&] { return static_cast<NTSTATUS>(overlapped->Internal); };
    while (status() == STATUS_PENDING) {
        const bool known = std::any_of(pending_.begin(), pending_.end(), [&](const Pending& p) {
            return p.Overlapped == overlapped;
        });
        if (!known) {
            SetLastError(ERROR_INVALID_PARAMETER);  // never sent on this device
            return FALSE;
        }
        if (!wait) {
            // What is held back goes out now, and replies that have come in are taken: asked
            // again later, the result is there once its reply is.
            if (!Flush()) {
                Break(errno ? errno : EPIPE);
                continue;
            }
            pollfd watched{fd_, POLLIN, 0};
            if (inboxAt_ == inbox_.size() && poll(&watched, 1, 0) <= 0) {
                SetLastError(ERROR_IO_INCOMPLETE);
                return FALSE;
            }
        }
        CompleteOldest();
    }
    if (status() == STATUS_PIPE_BROKEN) {
        const auto error = static_cast<int>(overlapped->InternalHigh);
        SetLastError(static_cast<DWORD>(error == ETIMEDOUT ? ETIMEDOUT : EPIPE));
        return FALSE;
    }
    lastDeviceStatus = status();
    if (!KVO_SUCCEEDED(status())) {
        SetLastError(DeviceStatusToError(status()));
        return FALSE;
    }
    if (bytesTransferred) *bytesTransferred = static_cast<DWORD>(overlapped->InternalHigh);
    return TRUE;
}

BOOL DeviceObject::Control(DWORD code, LPVOID input, DWORD inputSize, LPVOID output,
                           DWORD outputSize, LPDWORD bytesReturned, OVERLAPPED* overlapped) {
    std::lock_guard<std::mutex> guard(lock_);
    if (!(access_ & GENERIC_READ)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // A request waits for the replies of those sent before it.
    if (!broken_ && (overlapped ? pending_.size() >= kMaxPending : !pending_.empty()))
        overlapped ? CompleteOldest() : CompleteAll();
    if (!broken_ && pending_.empty() && inboxAt_ < inbox_.size()) Break(EPROTO);  // unasked
    if (broken_) {
        SetLastError(static_cast<DWORD>(EPIPE));
        return FALSE;
    }
    // The helper never answers with more than the protocol's maximum, and reads no more input
    // than that: sizes beyond them change nothing.
    KvoFrameRequest request = KvoRequestHeader(code, inputSize, outputSize);

    // One message out, one read of the reply (header and bytes) in.
    iovec parts[2] = {{&request, sizeof request}, {input, request.InputLength}};
    KvoFrameReply reply{};
    errno = 0;
    if (overlapped) {
        KvoAppendRequest(outbox_, request, input);
        if (outbox_.size() >= kOutboxBytes && !Flush()) {
            Break(errno ? errno : EPIPE);
            SetLastError(static_cast<DWORD>(EPIPE));
            return FALSE;
        }
        overlapped->Internal = static_cast<ULONG_PTR>(STATUS_PENDING);
        overlapped->InternalHigh = 0;
        pending_.push_back({overlapped, output, request.OutputLength});
        SetLastError(ERROR_IO_PENDING);
        return FALSE;
    }
    if (!SendParts(fd_, parts, request.InputLength ? 2 : 1) ||
        !ReceiveReply(fd_, reply, output, request.OutputLength)) {
        const int error = errno ? errno : EPROTO;
        broken_ = true;
        SetLastError(static_cast<DWORD>(error == ETIMEDOUT ? ETIMEDOUT : EPIPE));
        return FALSE;
    }
    lastDeviceStatus = reply.Status;
    if (!KVO_SUCCEEDED(reply.Status)) {
        SetLastError(DeviceStatusToError(reply.Status));
        return FALSE;
    }
    if (bytesReturned) *bytesReturned = reply.Information;
    return TRUE;
}

bool ValidDeviceName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

}  // namespace

void SetRunRoot(const std::string& root) { RunRootStorage() = root; }
const std::string& RunRoot() { return RunRootStorage(); }
std::string DeviceFolder() { return RunRoot() + "/" KVO_LINUX_DEVICE_FOLDER; }
std::string DeviceSocketPath(const std::string& name) { return DeviceFolder() + "/" + name; }
std::string UserDeviceSocketPath(const std::string& name, uid_t uid) {
    return RunRoot() + "/" KVO_LINUX_USER_FOLDERS "/" + std::to_string(uid) + "/" + name;
}

std::string DeviceNameOfPath(const char* path) {
    if (!path || !IsDevicePath(path)) return std::string();
    std::string name = path + 4;
    static const char kGlobal[] = "Global\\";
    if (name.compare(0, sizeof kGlobal - 1, kGlobal) == 0) name.erase(0, sizeof kGlobal - 1);
    return ValidDeviceName(name) ? name : std::string();
}

NTSTATUS LastDeviceStatus() { return lastDeviceStatus; }

bool DeviceLost(HANDLE device) {
    auto* object = HandleAs<DeviceObject>(device);
    return object && object->Lost();
}

DWORD DeviceStatusToError(NTSTATUS status) {
    switch (static_cast<int32_t>(status)) {
        case KVO_STATUS_SUCCESS:
            return ERROR_SUCCESS;
        case KVO_STATUS_BUFFER_TOO_SMALL:
            return ERROR_INSUFFICIENT_BUFFER;
        case KVO_STATUS_INVALID_PARAMETER:
            return ERROR_INVALID_PARAMETER;
        case KVO_STATUS_ACCESS_DENIED:
            return ERROR_ACCESS_DENIED;
        case KVO_STATUS_SHARING_VIOLATION:
            return ERROR_SHARING_VIOLATION;
        case KVO_STATUS_NOT_SUPPORTED:
            return ERROR_NOT_SUPPORTED;
        default:
            return ERROR_INVALID_FUNCTION;
    }
}

namespace {

// Connects to the first of the device's sockets that someone serves: a user's own helper
// first, then the machine's. The socket, or none with the last error set.
UniqueFd ConnectDevice(const std::string& name) {
    std::vector<std::string> paths;
    if (geteuid() != 0) paths.push_back(UserDeviceSocketPath(name, geteuid()));
    paths.push_back(DeviceSocketPath(name));
    DWORD error = ERROR_FILE_NOT_FOUND;
    for (const std::string& socketPath : paths) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socketPath.size() >= sizeof address.sun_path) continue;
        std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
        UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!fd.Valid()) {
            SetLastError(static_cast<DWORD>(errno));
            return UniqueFd();
        }
        if (connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return fd;
        // No socket, or nobody serving it: the device does not exist there.
        if (errno == EACCES || errno == EPERM) error = ERROR_ACCESS_DENIED;
    }
    SetLastError(error);
    return UniqueFd();
}

}  // namespace

HANDLE OpenDevice(const char* path, DWORD desiredAccess) {
    const std::string name = DeviceNameOfPath(path);
    if (name.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    UniqueFd socket = ConnectDevice(name);
    if (!socket.Valid()) return INVALID_HANDLE_VALUE;
    KvoFrameReply greeting{};
    size_t greetingBytes = 0;
    char received[sizeof greeting];
    if (!ReceiveAll(socket.Get(), received, sizeof received, KVO_GREETING_TIMEOUT_MS) ||
        KvoReadReply(received, sizeof received, 0, greeting, greetingBytes) !=
            TKvoFrameState::Whole) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (!KVO_SUCCEEDED(greeting.Status)) {
        SetLastError(DeviceStatusToError(greeting.Status));
        return INVALID_HANDLE_VALUE;
    }
    // Replies are waited for by the socket itself, so a request costs no extra wait call.
    const timeval timeout{kReplyTimeoutMs / 1000, 0};
    if (setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout) != 0) {
        SetLastError(static_cast<DWORD>(errno));
        return INVALID_HANDLE_VALUE;
    }
    return RegisterHandle(std::make_unique<DeviceObject>(std::move(socket), desiredAccess));
}

}  // namespace vlinux

BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize,
                     LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned,
                     LPVOID overlapped) {
    if (bytesReturned) *bytesReturned = 0;
    auto* object = vlinux::HandleAs<vlinux::DeviceObject>(device);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if ((inBufferSize && !inBuffer) || (outBufferSize && !outBuffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return object->Control(ioControlCode, inBuffer, inBufferSize, outBuffer, outBufferSize,
                           bytesReturned, static_cast<OVERLAPPED*>(overlapped));
}

BOOL GetOverlappedResult(HANDLE device, LPOVERLAPPED overlapped, LPDWORD bytesTransferred,
                         BOOL wait) {
    if (bytesTransferred) *bytesTransferred = 0;
    auto* object = vlinux::HandleAs<vlinux::DeviceObject>(device);
    if (!object || !overlapped) {
        SetLastError(object ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return object->Result(overlapped, bytesTransferred, wait);
}
