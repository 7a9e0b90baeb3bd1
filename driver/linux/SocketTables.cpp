#include "driver/linux/SocketTables.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

namespace {

const char* TcpStateName(unsigned state) {
    static const char* const kNames[] = {
        "",      "ESTABLISHED", "SYN_SENT", "SYN_RECV", "FIN_WAIT1", "FIN_WAIT2",   "TIME_WAIT",
        "CLOSE", "CLOSE_WAIT",  "LAST_ACK", "LISTEN",   "CLOSING",   "NEW_SYN_RECV"};
    return state < sizeof kNames / sizeof kNames[0] ? kNames[state] : "";
}

bool ParseHex(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 16) return false;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 16);
    return end && *end == '\0';
}

bool ParseDecimal(const std::string& text, uint64_t& value) {
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoull(text.c_str(), nullptr, 10);
    return true;
}

// "0100007F:1F90" (IPv4) or 32 hex digits ":" port (IPv6). The kernel prints each 32-bit word
// of the address as the number it holds in memory, so every word's bytes come out reversed.
bool FormatEndpoint(const std::string& field, bool v6, std::string& out) {
    const size_t colon = field.find(':');
    const size_t digits = v6 ? 32 : 8;
    if (colon != digits || field.size() <= colon + 1) return false;
    uint64_t port = 0;
    if (!ParseHex(field.substr(colon + 1), port) || port > 0xFFFF) return false;
    unsigned char bytes[16];
    for (size_t word = 0; word < digits / 8; ++word) {
        uint64_t value = 0;
        if (!ParseHex(field.substr(word * 8, 8), value)) return false;
        const uint32_t number = static_cast<uint32_t>(value);
        std::memcpy(bytes + word * 4, &number, 4);  // back to the memory order it came from
    }
    char text[INET6_ADDRSTRLEN];
    if (!inet_ntop(v6 ? AF_INET6 : AF_INET, bytes, text, sizeof text)) return false;
    out = v6 ? "[" + std::string(text) + "]" : std::string(text);
    out += ":" + std::to_string(port);
    return true;
}

bool IsUnspecifiedPeer(const std::string& field) {
    // An endpoint of all zeros: no peer.
    return field.find_first_not_of("0:") == std::string::npos;
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream stream(line);
    std::string field;
    while (stream >> field) fields.push_back(field);
    return fields;
}

}  // namespace

void ParseInetTable(TInetTable table, const std::string& text, TSocketNames& names) {
    const bool v6 = table == TInetTable::Tcp6 || table == TInetTable::Udp6;
    const bool tcp = table == TInetTable::Tcp || table == TInetTable::Tcp6;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        // sl local rem st tx:rx tr:when retrnsmt uid timeout inode ...
        const std::vector<std::string> fields = SplitFields(line);
        if (fields.size() < 10) continue;
        std::string local, remote;
        uint64_t state = 0, inode = 0;
        if (!FormatEndpoint(fields[1], v6, local) || !FormatEndpoint(fields[2], v6, remote) ||
            !ParseHex(fields[3], state) || !ParseDecimal(fields[9], inode) || inode == 0)
            continue;
        std::string name = tcp ? "TCP " : "UDP ";
        name += local;
        const bool listening = tcp && state == 0x0A;
        if (!listening && !IsUnspecifiedPeer(fields[2])) name += " -> " + remote;
        if (tcp) {
            const char* stateName = TcpStateName(static_cast<unsigned>(state));
            if (*stateName) name += std::string(" ") + stateName;
        }
        names[inode] = name;
    }
}

namespace {

bool HexDigits(const std::string& field, size_t count) {
    return field.size() == count &&
           field.find_first_not_of("0123456789ABCDEFabcdef") == std::string::npos;
}

// "Num: RefCount Protocol Flags Type St Inode": every field in the form the kernel prints it.
bool UnixLineHead(std::istringstream& stream, uint64_t& inode) {
    std::string num, refCount, protocol, flags, type, state, inodeField;
    if (!(stream >> num >> refCount >> protocol >> flags >> type >> state >> inodeField))
        return false;
    return num.size() >= 2 && num.back() == ':' &&
           HexDigits(num.substr(0, num.size() - 1), num.size() - 1) && HexDigits(refCount, 8) &&
           HexDigits(protocol, 8) && HexDigits(flags, 8) && HexDigits(type, 4) &&
           HexDigits(state, 2) && ParseDecimal(inodeField, inode) && inode != 0;
}

}  // namespace

void ParseUnixTable(const std::string& text, TSocketNames& names) {
    // A name may hold a newline, which ends its line early and starts one of the name's making:
    // a line that is not whole in the kernel's form names nothing, and an inode listed twice
    // (a real line and a forged one) names nothing either.
    std::unordered_map<uint64_t, std::string> seen;
    std::unordered_map<uint64_t, bool> twice;
    std::istringstream lines(text);
    std::string line;
    std::getline(lines, line);  // the header
    while (std::getline(lines, line)) {
        std::istringstream stream(line);
        uint64_t inode = 0;
        if (!UnixLineHead(stream, inode)) continue;
        if (seen.count(inode)) {
            twice[inode] = true;
            continue;
        }
        std::string path;
        std::getline(stream, path);
        const size_t start = path.find_first_not_of(' ');
        seen[inode] = start == std::string::npos ? std::string() : path.substr(start);
    }
    for (const auto& [inode, path] : seen) {
        if (path.empty() || twice.count(inode)) continue;  // no path: the socket has no name
        names[inode] = "UNIX " + path;
    }
}
