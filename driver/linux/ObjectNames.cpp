#include "driver/linux/ObjectNames.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/linux/SockDiag.h"
#include "platform/linux/UniqueFd.h"

namespace {

constexpr auto kTablesLifetime = std::chrono::seconds(1);

bool ReadLinkAt(int dir, const char* name, std::string& target) {
    // A path of PATH_MAX bytes and the mark the kernel may append (" (deleted)").
    char buffer[PATH_MAX + 128];
    const ssize_t length = readlinkat(dir, name, buffer, sizeof buffer);
    if (length < 0) return false;
    target.assign(buffer, static_cast<size_t>(length));
    return true;
}

bool ReadTextAt(int dir, const char* name, std::string& text) {
    const vlinux::UniqueFd fd(openat(dir, name, O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return false;
    text.clear();
    char chunk[65536];
    ssize_t got;
    while ((got = read(fd.Get(), chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(got));
    return got == 0;
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// "socket:[12345]" -> 12345
bool SocketInode(const std::string& target, uint64_t& inode) {
    if (!StartsWith(target, "socket:[") || target.back() != ']') return false;
    // Drops the 8 characters of the prefix and the closing bracket: "socket:[12345]" has 14
    // characters, which leaves 14 - 9 = 5 digits.
    const std::string digits = target.substr(8, target.size() - 9);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    inode = std::strtoull(digits.c_str(), nullptr, 10);
    return errno == 0;  // more digits than an inode holds: not a socket the tables can list
}

}  // namespace

TObjectNamer::~TObjectNamer() { ForgetProcessDir(); }

void TObjectNamer::ForgetProcessDir() {
    keptFdDir_.Reset();
    keptDir_.Reset();
    keptPid_ = 0;
    keptNetKey_.clear();
    keptNetKeyAt_ = std::chrono::steady_clock::time_point();
}

int TObjectNamer::OpenProcessDir(uint32_t pid) {
    if (keptDir_.Valid() && keptPid_ == pid) return keptDir_.Get();
    ForgetProcessDir();
    const std::string dirPath = procRoot_ + "/" + std::to_string(pid);
    keptDir_.Reset(open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (keptDir_.Valid()) {
        keptPid_ = pid;
        keptFdDir_.Reset(openat(keptDir_.Get(), "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    }
    return keptDir_.Get();
}

bool TObjectNamer::ReadDescriptor(uint32_t pid, uint32_t fd, int& dir, std::string& target) {
    char link[32], number[16];
    std::snprintf(link, sizeof link, "fd/%u", fd);
    std::snprintf(number, sizeof number, "%u", fd);
    // Through the process's fd folder where it could be opened, else its directory.
    const auto read = [&] {
        return keptFdDir_.Valid() ? ReadLinkAt(keptFdDir_.Get(), number, target)
                                  : ReadLinkAt(dir, link, target);
    };
    const bool wasKept = keptDir_.Valid() && keptPid_ == pid;
    dir = OpenProcessDir(pid);
    if (dir >= 0 && read()) return true;
    if (!wasKept) return false;
    ForgetProcessDir();  // perhaps a new process with the same number
    dir = OpenProcessDir(pid);
    return dir >= 0 && read();
}

bool TObjectNamer::DescriptorExists(uint32_t fd) const {
    char number[16];
    std::snprintf(number, sizeof number, "%u", fd);
    struct stat info;
    return keptFdDir_.Valid() && fstatat(keptFdDir_.Get(), number, &info, AT_SYMLINK_NOFOLLOW) == 0;
}

const TSocketNames& TObjectNamer::SocketNames(int processDir) {
    // Sockets belong to the namespace of the process; its tables are keyed by that namespace,
    // which is read again whenever the tables are.
    const auto now = std::chrono::steady_clock::now();
    if (now - keptNetKeyAt_ >= kTablesLifetime || keptNetKey_.empty()) {
        keptNetKey_.clear();
        keptNetKeyAt_ = now;
        if (!ReadLinkAt(processDir, "ns/net", keptNetKey_)) keptNetKey_.clear();
    }
    const std::string& key = keptNetKey_;
    const bool keyed = !key.empty();
    if (keyed) {
        const auto it = tables_.find(key);
        if (it != tables_.end() && now - it->second.ReadAt < kTablesLifetime)
            return it->second.Names;
    }
    if (tables_.size() > 64) tables_.clear();
    Tables& tables = tables_[keyed ? key : std::string()];
    tables.Names.clear();
    tables.ReadAt = keyed ? now : std::chrono::steady_clock::time_point();
    static const struct {
        const char* File;
        TInetTable Table;
    } kInet[] = {{"net/tcp", TInetTable::Tcp},
                 {"net/tcp6", TInetTable::Tcp6},
                 {"net/udp", TInetTable::Udp},
                 {"net/udp6", TInetTable::Udp6}};
    // The kernel's binary records where it gives them; the text tables only where it refuses.
    const vlinux::UniqueFd diag(OpenSockDiag(processDir));
    const bool read = diag.Valid() && ReadSockDiagNames(diag.Get(), tables.Names);
    if (read) return tables.Names;
    tables.Names.clear();
    std::string text;
    for (const auto& inet : kInet) {
        if (ReadTextAt(processDir, inet.File, text)) ParseInetTable(inet.Table, text, tables.Names);
    }
    if (ReadTextAt(processDir, "net/unix", text)) ParseUnixTable(text, tables.Names);
    return tables.Names;
}

TNameResult TObjectNamer::Name(uint32_t pid, uint32_t fd, std::string& name) {
    if (pid == 0 || fd > static_cast<uint32_t>(INT_MAX)) return TNameResult::Gone;
    // One directory fd for the descriptor and the socket tables: both come from one process.
    int dir = -1;
    std::string target;
    TNameResult result = TNameResult::Gone;
    if (ReadDescriptor(pid, fd, dir, target)) {
        uint64_t inode = 0;
        if (StartsWith(target, "anon_inode:")) {
            result = TNameResult::Unnamed;
        } else if (SocketInode(target, inode)) {
            const TSocketNames& names = SocketNames(dir);
            const auto it = names.find(inode);
            name = it != names.end() ? it->second : target;
            result = TNameResult::Named;
        } else {
            name = target;  // a path, or a pipe by its inode
            result = TNameResult::Named;
        }
    } else if (DescriptorExists(fd)) {
        // Open but not to be named: readlink cannot give back a path that is too long for it
        // (a deleted file's path of 4,086 bytes or more, with " (deleted)" past the page).
        result = TNameResult::Unnamed;
    }
    return result;
}

namespace {

// One code point from UTF-8 bytes; the bytes it took. A malformed sequence gives U+FFFD for
// its first byte.
size_t DecodeUtf8(const unsigned char* bytes, size_t size, uint32_t& code) {
    const unsigned char lead = bytes[0];
    code = 0xFFFD;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t follow;
    uint32_t value, minimum;
    if ((lead & 0xE0) == 0xC0) {
        follow = 1, value = lead & 0x1Fu, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        follow = 2, value = lead & 0x0Fu, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        follow = 3, value = lead & 0x07u, minimum = 0x10000;
    } else {
        return 1;
    }
    // size counts the lead byte too: a lead with follow = 2 needs size to be at least 3.
    if (follow >= size) return 1;
    for (size_t k = 1; k <= follow; ++k) {
        if ((bytes[k] & 0xC0) != 0x80) return 1;
        value = (value << 6) | (bytes[k] & 0x3Fu);
    }
    // Rejects overlong forms, such as C0 80, which decodes to 0, below the minimum of 0x80, as
    // well as surrogates and values past the Unicode range.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 1;
    code = value;
    return follow + 1;
}

}  // namespace

std::u16string NameToUtf16(const std::string& name, size_t maxUnits) {
    std::u16string units;
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    size_t i = 0;
    while (i < name.size()) {
        uint32_t code;
        const size_t length = DecodeUtf8(bytes + i, name.size() - i, code);
        const size_t needed = code >= 0x10000 ? 2 : 1;
        if (units.size() + needed > maxUnits) break;
        if (code >= 0x10000) {
            // U+1F600 becomes 0xF600 here; its upper bits, 0x3D, give 0xD83D and its low ten bits,
            // 0x200, give 0xDE00.
            code -= 0x10000;
            units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(code));
        }
        i += length;
    }
    return units;
}
