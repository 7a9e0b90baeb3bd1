/*
 * Asks the kernel for its sockets over a netlink diagnostic socket and files a readable name under
 * each inode. OpenSockDiag makes that socket in the network namespace of the process, and
 * ReadSockDiagNames runs its dumps over it one after another. Dump receives the datagrams and
 * passes them to a parser, which has WalkReplies check the message bounds and hand over single
 * records. A TDiagProgress value carries back whether to receive more, stop or give up. After a
 * failure names may already hold part of the entries.
 */
#include "driver/linux/SockDiag.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <linux/unix_diag.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/linux/UniqueFd.h"

namespace {

// A dump that sends nothing for this long has broken off.
constexpr int kReplyTimeoutSeconds = 2;

// The state is the index into the names. State 0 and states past the table give an empty string,
// not null, so the caller can test the first character.
const char* TcpStateName(unsigned state) {
    static const char* const kNames[] = {
        "",      "ESTABLISHED", "SYN_SENT", "SYN_RECV", "FIN_WAIT1", "FIN_WAIT2",   "TIME_WAIT",
        "CLOSE", "CLOSE_WAIT",  "LAST_ACK", "LISTEN",   "CLOSING",   "NEW_SYN_RECV"};
    return state < sizeof kNames / sizeof kNames[0] ? kNames[state] : "";
}
constexpr unsigned kTcpListen = 10;

// Address and port arrive in network byte order: inet_ntop takes the address so, and ntohs turns
// port bytes 00 50 into 80. IPv4 uses only the first of the four words. Brackets keep an IPv6
// address apart from the port, as in [::1]:80.
std::string Endpoint(bool v6, const uint32_t address[4], uint16_t port) {
    char text[INET6_ADDRSTRLEN] = {};
    inet_ntop(v6 ? AF_INET6 : AF_INET, address, text, sizeof text);
    return (v6 ? "[" + std::string(text) + "]" : std::string(text)) + ":" +
           std::to_string(ntohs(port));
}

bool Unspecified(const uint32_t address[4], uint16_t port) {
    return port == 0 && address[0] == 0 && address[1] == 0 && address[2] == 0 && address[3] == 0;
}

// Walks the netlink messages of one datagram, handing each socket record to take.
template <class Take>
TDiagProgress WalkReplies(const void* bytes, size_t size, size_t recordSize, Take take) {
    const auto* at = static_cast<const unsigned char*>(bytes);
    while (size > 0) {
        nlmsghdr header;
        if (size < sizeof header) return TDiagProgress::Failed;
        std::memcpy(&header, at, sizeof header);
        // A length below the header size could keep the walk from advancing, and one above size
        // would lead past the datagram.
        if (header.nlmsg_len < sizeof header || header.nlmsg_len > size)
            return TDiagProgress::Failed;
        if (header.nlmsg_type == NLMSG_DONE) return TDiagProgress::Done;
        if (header.nlmsg_type == NLMSG_ERROR) return TDiagProgress::Failed;
        if (header.nlmsg_type == SOCK_DIAG_BY_FAMILY) {
            // The payload must hold a full record, which lets the callbacks copy one without
            // checking the length themselves.
            const size_t payload = header.nlmsg_len - NLMSG_HDRLEN;
            if (header.nlmsg_len < NLMSG_HDRLEN || payload < recordSize)
                return TDiagProgress::Failed;
            take(at + NLMSG_HDRLEN, payload);
        }
        // Messages start on aligned offsets, but the last may come without its padding. With 21
        // bytes left and a length of 21, the step is 24; stopping there keeps size from wrapping
        // below zero.
        const size_t step = NLMSG_ALIGN(header.nlmsg_len);
        if (step >= size) break;
        at += step;
        size -= step;
    }
    return TDiagProgress::More;
}

// Sends one dump request and feeds every reply datagram to parse until the dump ends.
template <class Request, class Parse>
bool Dump(int fd, const Request& request, Parse parse) {
    struct {
        nlmsghdr Header;
        Request Body;
    } message = {};
    message.Header.nlmsg_len = sizeof message;
    message.Header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.Header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    message.Header.nlmsg_seq = 1;
    message.Body = request;
    sockaddr_nl kernel = {};
    kernel.nl_family = AF_NETLINK;
    if (sendto(fd, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) != static_cast<ssize_t>(sizeof message))
        return false;
    // Static storage keeps 64 KiB off the stack, and one buffer per thread keeps concurrent dumps
    // apart.
    alignas(nlmsghdr) static thread_local unsigned char buffer[65536];
    for (;;) {
        const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // The receive timeout set in OpenSockDiag also ends up here, so a dump that falls silent
        // fails instead of blocking.
        if (got <= 0) return false;
        switch (parse(buffer, static_cast<size_t>(got))) {
            case TDiagProgress::Done:
                return true;
            case TDiagProgress::Failed:
                return false;
            case TDiagProgress::More:
                break;
        }
    }
}

}  // namespace

// Makes a socket name printable on one line. In an abstract name each NUL becomes @, so NUL, a, b,
// NUL is shown as @ab@. Other control bytes become escapes, 0x1B as \x1b, while bytes from 0x80 up
// pass unchanged, which keeps UTF-8 text whole.
std::string ShownUnixName(const std::string& bytes) {
    std::string shown;
    const bool abstract = !bytes.empty() && bytes[0] == '\0';
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '\0' && abstract) {
            shown += '@';
        } else if (c == '\n') {
            shown += "\\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            // Room for the backslash, the x, two digits and the ending NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", byte);
            shown += hex;
        } else {
            shown += c;
        }
    }
    return shown;
}

// A socket whose record carries no name gets no entry in names, so a lookup by its inode finds
// nothing.
TDiagProgress ParseUnixDiagReply(const void* bytes, size_t size, TSocketNames& names) {
    return WalkReplies(
        bytes, size, sizeof(unix_diag_msg), [&](const unsigned char* at, size_t length) {
            unix_diag_msg record;
            std::memcpy(&record, at, sizeof record);
            if (record.udiag_ino == 0) return;
            // The attributes follow the record; the name is UNIX_DIAG_NAME's bytes.
            size_t offset = NLMSG_ALIGN(sizeof record);
            while (offset + sizeof(rtattr) <= length) {
                rtattr attribute;
                std::memcpy(&attribute, at + offset, sizeof attribute);
                // Too short a length could hold offset in place, and too long a one would reach
                // past the record. Either drops this record only; the walk goes on with the next
                // message.
                if (attribute.rta_len < sizeof attribute || attribute.rta_len > length - offset)
                    return;
                if (attribute.rta_type == UNIX_DIAG_NAME && attribute.rta_len > RTA_LENGTH(0)) {
                    std::string name(reinterpret_cast<const char*>(at + offset + RTA_LENGTH(0)),
                                     attribute.rta_len - RTA_LENGTH(0));
                    // A path comes with the NUL that ends it, as it was bound; an abstract
                    // name (a NUL first) is all of its bytes.
                    if (name[0] != '\0') name.resize(std::min(name.size(), name.find('\0')));
                    names[record.udiag_ino] = "UNIX " + ShownUnixName(name);
                    return;
                }
                // Attributes are padded to 4 bytes: one of length 13 puts the next 16 bytes on.
                offset += RTA_ALIGN(attribute.rta_len);
            }
        });
}

TDiagProgress ParseInetDiagReply(TInetTable table, const void* bytes, size_t size,
                                 TSocketNames& names) {
    const bool tcp = table == TInetTable::Tcp || table == TInetTable::Tcp6;
    const bool v6 = table == TInetTable::Tcp6 || table == TInetTable::Udp6;
    return WalkReplies(bytes, size, sizeof(inet_diag_msg), [&](const unsigned char* at, size_t) {
        inet_diag_msg record;
        std::memcpy(&record, at, sizeof record);
        if (record.idiag_inode == 0 || record.idiag_family != (v6 ? AF_INET6 : AF_INET)) return;
        const inet_diag_sockid& id = record.id;
        std::string name = tcp ? "TCP " : "UDP ";
        name += Endpoint(v6, id.idiag_src, id.idiag_sport);
        const bool listening = tcp && record.idiag_state == kTcpListen;
        if (!listening && !Unspecified(id.idiag_dst, id.idiag_dport))
            name += " -> " + Endpoint(v6, id.idiag_dst, id.idiag_dport);
        if (tcp) {
            const char* stateName = TcpStateName(record.idiag_state);
            if (*stateName) name += std::string(" ") + stateName;
        }
        names[record.idiag_inode] = name;
    });
}

// Returns a descriptor the caller must close, or -1 when the namespace cannot be opened or entered
// or the socket cannot be made.
int OpenSockDiag(int processDir) {
    const auto makeSocket = [] {
        return socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    };
    const vlinux::UniqueFd theirs(openat(processDir, "ns/net", O_RDONLY | O_CLOEXEC));
    if (!theirs.Valid()) return -1;
    struct stat theirInfo, ourInfo;
    int made = -1;
    if (fstat(theirs.Get(), &theirInfo) == 0 && stat("/proc/self/ns/net", &ourInfo) == 0) {
        // Inode and device together identify a namespace. When it is our own, no setns is needed,
        // nor the privilege it asks for.
        if (theirInfo.st_ino == ourInfo.st_ino && theirInfo.st_dev == ourInfo.st_dev) {
            made = makeSocket();
        } else {
            // A netlink socket belongs to the namespace it was made in. A thread of its own
            // enters theirs to make it and ends there, so the helper never leaves its own.
            std::thread([&] {
                // If setns fails, made stays -1. It is captured by reference, so the join has to
                // come before it is read.
                if (setns(theirs.Get(), CLONE_NEWNET) == 0) made = makeSocket();
            }).join();
        }
    }
    if (made < 0) return -1;
    const timeval timeout = {kReplyTimeoutSeconds, 0};
    setsockopt(made, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return made;
}

// Succeeds only when all five dumps do. They share one socket, and Dump neither varies nor
// compares sequence numbers, so each dump must be read to its end before the next request is sent.
bool ReadSockDiagNames(int diagFd, TSocketNames& names) {
    static const struct {
        TInetTable Table;
        uint8_t Family;
        uint8_t Protocol;
    } kInet[] = {{TInetTable::Tcp, AF_INET, IPPROTO_TCP},
                 {TInetTable::Tcp6, AF_INET6, IPPROTO_TCP},
                 {TInetTable::Udp, AF_INET, IPPROTO_UDP},
                 {TInetTable::Udp6, AF_INET6, IPPROTO_UDP}};
    for (const auto& inet : kInet) {
        inet_diag_req_v2 request = {};
        request.sdiag_family = inet.Family;
        request.sdiag_protocol = inet.Protocol;
        // All bits set asks for sockets in every state, listeners included.
        request.idiag_states = ~0u;
        if (!Dump(diagFd, request, [&](const void* bytes, size_t size) {
                return ParseInetDiagReply(inet.Table, bytes, size, names);
            }))
            return false;
    }
    unix_diag_req request = {};
    request.sdiag_family = AF_UNIX;
    request.udiag_states = ~0u;
    // Requests the name attribute, the one ParseUnixDiagReply looks for.
    request.udiag_show = UDIAG_SHOW_NAME;
    return Dump(diagFd, request, [&](const void* bytes, size_t size) {
        return ParseUnixDiagReply(bytes, size, names);
    });
}
