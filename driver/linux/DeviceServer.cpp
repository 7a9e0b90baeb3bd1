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

#include "platform/linux/DeviceHandshake.h"

namespace {

constexpr int kSendTimeoutSeconds = 5;

// After a reply the next request of a burst (a handle page names every descriptor in a row)
// usually follows within microseconds. Looking for it without sleeping for this long saves the
// wake-up of a sleeping thread on every request; past it the server sleeps until woken.
constexpr auto kBurstWindow = std::chrono::microseconds(50);

void AppendReply(std::string& output, int32_t status, const std::vector<uint8_t>& bytes) {
    KvoFrameReply reply;
    reply.Magic = KVO_FRAME_REPLY_MAGIC;
    reply.Status = status;
    reply.Information = KVO_SUCCEEDED(status) ? static_cast<uint32_t>(bytes.size()) : 0;
    output.append(reinterpret_cast<const char*>(&reply), sizeof reply);
    if (reply.Information)
        output.append(reinterpret_cast<const char*>(bytes.data()), reply.Information);
}

bool SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        done += static_cast<size_t>(sent);
    }
    return true;
}

void Greet(int fd, int32_t status) {
    std::string greeting;
    AppendReply(greeting, status, {});
    SendAll(fd, greeting);
}

bool PrepareFolder(const std::string& socketPath) {
    const size_t slash = socketPath.rfind('/');
    if (slash == std::string::npos || slash == 0) return true;
    const std::string folder = socketPath.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "Kvo: cannot create %s: %s\n", folder.c_str(), std::strerror(errno));
        return false;
    }
    struct stat info;
    if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
        std::fprintf(stderr, "Kvo: %s is not a folder of ours\n", folder.c_str());
        return false;
    }
    if ((info.st_mode & 077) != 0 && chmod(folder.c_str(), 0700) != 0) return false;
    return true;
}

// A socket left behind by a helper that did not stop cleanly is removed; a live one is not.
bool ClaimSocketPath(const sockaddr_un& address) {
    struct stat info;
    if (lstat(address.sun_path, &info) != 0) return errno == ENOENT;
    if (!S_ISSOCK(info.st_mode)) {
        std::fprintf(stderr, "Kvo: %s exists and is not a socket\n", address.sun_path);
        return false;
    }
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool live = probe >= 0 && connect(probe, reinterpret_cast<const sockaddr*>(&address),
                                            sizeof address) == 0;
    if (probe >= 0) close(probe);
    if (live) {
        std::fprintf(stderr, "Kvo: another helper serves %s\n", address.sun_path);
        return false;
    }
    return unlink(address.sun_path) == 0;
}

int Listen(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    if (!PrepareFolder(socketPath) || !ClaimSocketPath(address)) return -1;
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const mode_t oldMask = umask(0177);  // the socket is created owner-only
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    umask(oldMask);
    if (!bound || listen(fd, 8) != 0) {
        std::fprintf(stderr, "Kvo: cannot listen on %s: %s\n", socketPath.c_str(),
                     std::strerror(errno));
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool PeerMayUseDevice(uid_t peer, uid_t helper) { return peer == 0 || peer == helper; }

bool ProcessFrames(std::string& input, THelperRequests& requests, std::string& output) {
    while (input.size() >= sizeof(KvoFrameRequest)) {
        KvoFrameRequest header;
        std::memcpy(&header, input.data(), sizeof header);
        if (header.Magic != KVO_FRAME_REQUEST_MAGIC || header.InputLength > KVO_FRAME_MAX_INPUT) {
            // The stream cannot be followed past this header.
            AppendReply(output, KVO_STATUS_INVALID_PARAMETER, {});
            input.clear();
            return false;
        }
        const size_t frameBytes = sizeof header + header.InputLength;
        if (input.size() < frameBytes) break;  // the rest is still on its way
        const auto* bytes = reinterpret_cast<const uint8_t*>(input.data()) + sizeof header;
        if (header.Version != KVO_FRAME_VERSION || header.OutputLength > KVO_FRAME_MAX_OUTPUT) {
            AppendReply(output, KVO_STATUS_INVALID_PARAMETER, {});
        } else {
            THelperReply reply =
                requests.Handle(header.Code, bytes, header.InputLength, header.OutputLength);
            if (reply.Output.size() > header.OutputLength) reply.Output.resize(header.OutputLength);
            AppendReply(output, reply.Status, reply.Output);
        }
        input.erase(0, frameBytes);
    }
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
    const int signals = signalfd(-1, &stopSignals, SFD_CLOEXEC);
    if (signals < 0) return 1;

    const int listener = Listen(options.SocketPath);
    if (listener < 0) {
        close(signals);
        return 1;
    }
    if (options.ReadyFd >= 0) {
        const char ready = 'R';
        if (write(options.ReadyFd, &ready, 1) != 1) { /* the starter has gone; serve anyway */
        }
        close(options.ReadyFd);
    }

    int client = -1;
    std::string pending;
    bool stopping = false;
    std::chrono::steady_clock::time_point burstEnds;  // looking without sleeping until then
    bool inBurst = false;
    while (!stopping) {
        pollfd watched[3] = {{signals, POLLIN, 0}, {listener, POLLIN, 0}, {client, POLLIN, 0}};
        const nfds_t count = client >= 0 ? 3 : 2;
        const int ready = poll(watched, count, inBurst ? 0 : -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (ready == 0) {
            inBurst = inBurst && std::chrono::steady_clock::now() < burstEnds;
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
                if (!replies.empty() && !SendAll(client, replies)) keep = false;
                if (!replies.empty()) {
                    inBurst = true;
                    burstEnds = std::chrono::steady_clock::now() + kBurstWindow;
                }
            }
            if (!keep) {
                close(client);
                client = -1;
                pending.clear();
            }
        }
        if (watched[1].revents & POLLIN) {
            const int incoming = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (incoming >= 0) {
                const timeval timeout{kSendTimeoutSeconds, 0};
                setsockopt(incoming, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
                ucred peer{};
                socklen_t length = sizeof peer;
                const bool known =
                    getsockopt(incoming, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0;
                if (!known || !PeerMayUseDevice(peer.uid, geteuid())) {
                    Greet(incoming, KVO_STATUS_ACCESS_DENIED);
                    close(incoming);
                } else if (client >= 0) {
                    Greet(incoming, KVO_LINUX_STATUS_SHARING_VIOLATION);
                    close(incoming);
                } else {
                    Greet(incoming, KVO_STATUS_SUCCESS);
                    client = incoming;
                    pending.clear();
                }
            }
        }
    }

    if (client >= 0) close(client);
    close(listener);
    unlink(options.SocketPath.c_str());
    close(signals);
    return 0;
}
