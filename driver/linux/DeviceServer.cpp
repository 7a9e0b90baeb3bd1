#include "driver/linux/DeviceServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <algorithm>

#include "driver/linux/UserFolder.h"
#include "platform/linux/UniqueFd.h"
#include "shared/KvoFrames.h"
#include "shared/KvoLinuxHelper.h"

using vlinux::UniqueFd;

namespace {

constexpr int kSendTimeoutSeconds = 5;

// After a reply the next request of a burst (a handle page names every descriptor in a row)
// usually follows within microseconds. Looking for it without sleeping for this long saves the
// wake-up of a sleeping thread on every request; past it the server sleeps until woken.
constexpr auto kBurstWindow = std::chrono::microseconds(50);

// Sends every byte, or gives up: when the client has not taken them within kSendTimeoutSeconds
// (it stopped reading), and at once when a stop signal waits on signals (it stays there for the
// server loop to see).
bool SendAll(int fd, const std::string& bytes, int signals = -1) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::seconds(kSendTimeoutSeconds);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent =
            send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            done += static_cast<size_t>(sent);
            continue;
        }
        if (sent == 0 || (errno != EINTR && errno != EAGAIN)) return false;
        if (errno == EINTR) continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd watched[2] = {{fd, POLLOUT, 0}, {signals, POLLIN, 0}};
        const int ready = poll(watched, signals >= 0 ? 2 : 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) return false;
        if (signals >= 0 && (watched[1].revents & POLLIN)) return false;
    }
    return true;
}

void Greet(int fd, int32_t status) {
    std::string greeting;
    KvoAppendReply(greeting, status, nullptr, 0);
    SendAll(fd, greeting);
}

std::string SystemFailure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

bool PrepareFolder(const std::string& socketPath, std::string& reason) {
    // A fresh folder is made owner-only; an existing one is used only when it already is ours
    // and owner-only: its mode is never changed (a shared folder such as /tmp would lock
    // everyone else out).
    const size_t slash = socketPath.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    const std::string folder = socketPath.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) == 0) return true;
    if (errno != EEXIST) {
        reason = SystemFailure("cannot create", folder);
        return false;
    }
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        reason = folder + " is not a folder of ours";
        return false;
    }
    if ((info.st_mode & 07777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        reason = folder + " is open to others (mode " + mode + "), not 0700";
        return false;
    }
    return true;
}

// A socket left behind by a helper that did not stop cleanly is removed; a live one is not.
bool ClaimSocketPath(const sockaddr_un& address, std::string& reason) {
    struct stat info;
    if (lstat(address.sun_path, &info) != 0) {
        if (errno == ENOENT) return true;
        reason = SystemFailure("cannot look at", address.sun_path);
        return false;
    }
    if (!S_ISSOCK(info.st_mode)) {
        reason = std::string(address.sun_path) + " exists and is not a socket";
        return false;
    }
    const UniqueFd probe(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const bool live =
        probe.Valid() &&
        connect(probe.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (live) {
        reason = std::string("another helper serves ") + address.sun_path;
        return false;
    }
    if (unlink(address.sun_path) != 0) {
        reason = SystemFailure("cannot remove", address.sun_path);
        return false;
    }
    return true;
}

// The listening socket, or none with the reason. A helper for a user finds its folder
// prepared, and makes the socket open to anyone who can enter that folder (the user and root).
UniqueFd Listen(const TServerOptions& options, std::string& reason) {
    const std::string& socketPath = options.SocketPath;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        reason = "the device path is empty or too long";
        return UniqueFd();
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (!options.ForUser && !PrepareFolder(socketPath, reason)) return UniqueFd();
    if (!ClaimSocketPath(address, reason)) return UniqueFd();
    UniqueFd fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid()) {
        reason = SystemFailure("cannot make the socket", socketPath);
        return UniqueFd();
    }
    const mode_t oldMask = umask(options.ForUser ? 0111 : 0177);
    const bool bound =
        bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(oldMask);
    if (!bound || listen(fd.Get(), 8) != 0) {
        reason = SystemFailure("cannot listen on", socketPath);
        return UniqueFd();
    }
    return fd;
}

// Tells the starter that the device is up, or why it is not, and lets the descriptor go.
void Report(int readyFd, const std::string& failure) {
    if (!failure.empty()) std::fprintf(stderr, "Kvo: %s\n", failure.c_str());
    const UniqueFd ready(readyFd);
    if (!ready.Valid()) return;
    const std::string text = failure.empty() ? std::string(1, KVO_LINUX_READY) : failure + "\n";
    if (write(ready.Get(), text.data(), text.size()) < 0) { /* the starter has gone; go on */
    }
}

}  // namespace

bool PeerMayUseDevice(uid_t peer, uid_t served) { return peer == 0 || peer == served; }

bool ProcessFrames(std::string& input, THelperRequests& requests, std::string& output) {
    size_t taken = 0;
    KvoFrameRequest header;
    size_t frameBytes = 0;
    TKvoFrameState state;
    while ((state = KvoReadRequest(input.data() + taken, input.size() - taken, header,
                                   frameBytes)) == TKvoFrameState::Whole) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(input.data()) + taken + sizeof header;
        if (KvoFrameRequestStatus(&header) != KVO_STATUS_SUCCESS) {
            KvoAppendReply(output, KVO_STATUS_INVALID_PARAMETER, nullptr, 0);
        } else {
            THelperReply reply =
                requests.Handle(header.Code, bytes, header.InputLength, header.OutputLength);
            if (reply.Output.size() > header.OutputLength) reply.Output.resize(header.OutputLength);
            KvoAppendReply(output, reply.Status, reply.Output.data(), reply.Output.size());
        }
        taken += frameBytes;
    }
    if (state == TKvoFrameState::Broken) {
        // The stream cannot be followed past this header.
        KvoAppendReply(output, KVO_STATUS_INVALID_PARAMETER, nullptr, 0);
        input.clear();
        return false;
    }
    input.erase(0, taken);  // a partial frame stays: the rest is still on its way
    return true;
}

int RunDeviceServer(const TServerOptions& options, THelperRequests& requests) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    const UniqueFd signalsFd(signalfd(-1, &stopSignals, SFD_CLOEXEC));
    if (!signalsFd.Valid()) {
        Report(options.ReadyFd, std::string("cannot watch for signals: ") + std::strerror(errno));
        return 1;
    }
    const int signals = signalsFd.Get();

    std::string failure;
    const UniqueFd listening = Listen(options, failure);
    Report(options.ReadyFd, listening.Valid() ? std::string() : failure);
    if (!listening.Valid()) return 1;
    const int listener = listening.Get();

    const uid_t served = options.ForUser ? options.ServedUid : geteuid();
    UniqueFd clientFd;
    bool clientIsServedUser = false;  // a helper for a user stops when this connection ends
    std::string pending;
    bool stopping = false;
    std::chrono::steady_clock::time_point burstEnds;  // looking without sleeping until then
    bool inBurst = false;
    // A helper for a user whose viewer never comes does not stay.
    bool waitingForUser = options.ForUser;
    const auto userWaitEnds =
        std::chrono::steady_clock::now() + std::chrono::seconds(kUserWaitSeconds);
    while (!stopping) {
        const int client = clientFd.Get();
        pollfd watched[3] = {{signals, POLLIN, 0}, {listener, POLLIN, 0}, {client, POLLIN, 0}};
        const nfds_t count = client >= 0 ? 3 : 2;
        int timeoutMs = -1;
        if (inBurst) {
            timeoutMs = 0;
        } else if (waitingForUser) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                userWaitEnds - std::chrono::steady_clock::now());
            timeoutMs = static_cast<int>(std::max<long long>(left.count(), 0));
        }
        const int ready = poll(watched, count, timeoutMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) {
            inBurst = inBurst && std::chrono::steady_clock::now() < burstEnds;
            if (waitingForUser && std::chrono::steady_clock::now() >= userWaitEnds) break;
            continue;
        }
        inBurst = false;
        if (watched[0].revents) {
            stopping = true;
            break;
        }
        // The client first: a client that just left frees the device for a newcomer that
        // arrived in the same wake-up.
        if (count == 3 && watched[2].revents) {
            char chunk[8192];
            const ssize_t got = recv(client, chunk, sizeof chunk, MSG_DONTWAIT);
            bool keep = got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR));
            if (got > 0) {
                pending.append(chunk, static_cast<size_t>(got));
                std::string replies;
                keep = ProcessFrames(pending, requests, replies);
                if (!replies.empty() && !SendAll(client, replies, signals)) keep = false;
                if (!replies.empty()) {
                    inBurst = true;
                    burstEnds = std::chrono::steady_clock::now() + kBurstWindow;
                }
            }
            if (!keep) {
                clientFd.Reset();
                pending.clear();
                if (clientIsServedUser) stopping = true;
            }
        }
        if (watched[1].revents & POLLIN) {
            UniqueFd incoming(accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
            if (incoming.Valid()) {
                ucred peer{};
                socklen_t length = sizeof peer;
                const bool known =
                    getsockopt(incoming.Get(), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
                if (!known || !PeerMayUseDevice(peer.uid, served)) {
                    Greet(incoming.Get(), KVO_STATUS_ACCESS_DENIED);
                } else if (clientFd.Valid()) {
                    Greet(incoming.Get(), KVO_STATUS_SHARING_VIOLATION);
                } else {
                    Greet(incoming.Get(), KVO_STATUS_SUCCESS);
                    clientFd = std::move(incoming);
                    pending.clear();
                    clientIsServedUser = options.ForUser && peer.uid == served;
                    if (clientIsServedUser) waitingForUser = false;
                }
            }
        }
    }

    clientFd.Reset();
    unlink(options.SocketPath.c_str());
    if (options.ForUser) RemoveUserDeviceFolder(options.SocketPath);
    return 0;
}
