#include "platform/linux/SystemHandles.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "platform/ProcessHelpers.h"
#include "platform/linux/ProcRoot.h"
#include "platform/linux/UniqueFd.h"
#include "shared/KvoProtocol.h"

namespace vlinux {

namespace {

bool StartsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Accepts digits only, where strtoul alone would also take blanks and a sign; this is how folder
// entries such as ".", ".." and "self" are passed over. errno is cleared first because strtoul
// sets it on overflow but does not reset it.
bool ParseNumber(const char* text, unsigned long& value) {
    if (!*text || std::strspn(text, "0123456789") != std::strlen(text)) return false;
    errno = 0;
    value = std::strtoul(text, nullptr, 10);
    return errno == 0;
}

BYTE AnonymousKind(const std::string& kind) {
    static const struct {
        const char* Name;
        BYTE Type;
    } kKinds[] = {
        {"[eventfd]", LINUX_OBJECT_TYPE_EVENTFD},
        {"[eventpoll]", LINUX_OBJECT_TYPE_EPOLL},
        {"[timerfd]", LINUX_OBJECT_TYPE_TIMERFD},
        {"[signalfd]", LINUX_OBJECT_TYPE_SIGNALFD},
        {"inotify", LINUX_OBJECT_TYPE_INOTIFY},
        {"[fanotify]", LINUX_OBJECT_TYPE_FANOTIFY},
        {"[pidfd]", LINUX_OBJECT_TYPE_PIDFD},
        {"[userfaultfd]", LINUX_OBJECT_TYPE_USERFAULTFD},
        {"[io_uring]", LINUX_OBJECT_TYPE_IO_URING},
        {"[perf_event]", LINUX_OBJECT_TYPE_PERF_EVENT},
    };
    for (const auto& known : kKinds) {
        if (kind == known.Name) return known.Type;
    }
    if (StartsWith(kind, "bpf")) return LINUX_OBJECT_TYPE_BPF;  // bpf-map, bpf-prog, bpf_link ...
    return LINUX_OBJECT_TYPE_ANON_OTHER;
}

// The kinds whose link text says what they are; every other target is a path whose mode tells.
bool TypedByTarget(const std::string& target) {
    return StartsWith(target, "anon_inode:") || StartsWith(target, "socket:[") ||
           StartsWith(target, "pipe:[");
}

// The open flags of one descriptor from its fdinfo file: one open, one read into a stack buffer
// ("flags:" is the second line, well inside it), one close.
bool ReadDescriptorFlags(int fdInfoDir, const char* name, unsigned& flags) {
    const UniqueFd file(openat(fdInfoDir, name, O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) return false;
    char buffer[4096];
    ssize_t got;
    do {
        got = read(file.Get(), buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    return got > 0 && ParseFdInfoFlags(std::string(buffer, static_cast<size_t>(got)), flags);
}

constexpr size_t kMaxReaders = 4;
constexpr size_t kDescriptorsPerReader = 512;  // fewer are read faster than a thread starts

// The descriptor numbers of an fd folder, ascending; none when it cannot be listed.
std::vector<ULONG> ListDescriptors(int fdDir) {
    std::vector<ULONG> descriptors;
    UniqueFd listed(fdDir >= 0 ? fcntl(fdDir, F_DUPFD_CLOEXEC, 0) : -1);
    const UniqueDir listing(listed.Valid() ? fdopendir(listed.Get()) : nullptr);
    if (!listing) return descriptors;
    listed.Release();  // the listing owns it now, and closes it
    while (const dirent* item = readdir(listing.get())) {
        unsigned long descriptor = 0;
        if (ParseNumber(item->d_name, descriptor) && descriptor <= 0xFFFFFFFFu)
            descriptors.push_back(static_cast<ULONG>(descriptor));
    }
    std::sort(descriptors.begin(), descriptors.end());
    return descriptors;
}

// The entry of one descriptor; false when it has been closed since the listing. Its link is read
// once, what it opens is looked at only where the link text does not tell, and fdinfo only
// where the open flags are asked for (no fdInfoDir: they are not).
bool ReadEntry(int fdDir, int fdInfoDir, ULONG pid, ULONG descriptor,
               SYSTEM_HANDLE_TABLE_ENTRY_INFO& entry) {
    char name[16];
    std::snprintf(name, sizeof name, "%lu", static_cast<unsigned long>(descriptor));
    char link[PATH_MAX + 1];
    const ssize_t length = readlinkat(fdDir, name, link, PATH_MAX);
    // A link that cannot be read (a deleted file's path too long for readlink) is still an
    // open descriptor while what it opens can be looked at.
    const std::string target(link, static_cast<size_t>(std::max<ssize_t>(length, 0)));
    struct stat info;
    const bool haveMode = !TypedByTarget(target) && fstatat(fdDir, name, &info, 0) == 0;
    if (length < 0 && !haveMode) return false;

    entry = SYSTEM_HANDLE_TABLE_ENTRY_INFO{};
    entry.ProcessId = pid;
    entry.ObjectTypeNumber = LinuxObjectTypeOf(target, haveMode, haveMode ? info.st_mode : 0);
    entry.Handle = descriptor;
    entry.Object = KvoObjectReference(pid, descriptor);
    unsigned flags = 0;
    if (fdInfoDir >= 0 && ReadDescriptorFlags(fdInfoDir, name, flags)) {
        if (!(flags & O_CLOEXEC)) entry.Flags |= HANDLE_FLAG_INHERITABLE_ENTRY;
        const unsigned mode = flags & O_ACCMODE;
        if (mode == O_RDONLY || mode == O_RDWR) entry.GrantedAccess |= FILE_READ_DATA;
        if (mode == O_WRONLY || mode == O_RDWR) entry.GrantedAccess |= FILE_WRITE_DATA;
    }
    return true;
}

}  // namespace

BYTE LinuxObjectTypeOf(const std::string& target, bool haveMode, mode_t mode) {
    if (StartsWith(target, "anon_inode:")) return AnonymousKind(target.substr(11));
    if (StartsWith(target, "socket:[")) return LINUX_OBJECT_TYPE_SOCKET;
    if (StartsWith(target, "pipe:[")) return LINUX_OBJECT_TYPE_PIPE;
    if (!haveMode) return LINUX_OBJECT_TYPE_UNKNOWN;
    switch (mode & S_IFMT) {
        case S_IFREG:
            return LINUX_OBJECT_TYPE_FILE;
        case S_IFDIR:
            return LINUX_OBJECT_TYPE_DIRECTORY;
        case S_IFCHR:
            return LINUX_OBJECT_TYPE_CHAR_DEVICE;
        case S_IFBLK:
            return LINUX_OBJECT_TYPE_BLOCK_DEVICE;
        case S_IFIFO:
            return LINUX_OBJECT_TYPE_PIPE;
        case S_IFSOCK:
            return LINUX_OBJECT_TYPE_SOCKET;
        case S_IFLNK:
            return LINUX_OBJECT_TYPE_SYMLINK;
        default:
            return LINUX_OBJECT_TYPE_UNKNOWN;
    }
}

bool ParseFdInfoFlags(const std::string& text, unsigned& flags) {
    size_t line = 0;
    while (line < text.size()) {
        const size_t end = std::min(text.find('\n', line), text.size());
        if (text.compare(line, 6, "flags:") == 0) {
            const std::string value = text.substr(line + 6, end - line - 6);
            const size_t start = value.find_first_not_of(" \t");
            if (start == std::string::npos) return false;
            const std::string digits =
                value.substr(start, value.find_last_not_of(" \t\r") + 1 - start);
            if (digits.empty() || digits.size() > 11 ||
                digits.find_first_not_of("01234567") != std::string::npos)
                return false;
            flags = static_cast<unsigned>(std::strtoul(digits.c_str(), nullptr, 8));
            return true;
        }
        line = end + 1;
    }
    return false;
}

std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> ReadProcessHandleEntries(const std::string& procRoot,
                                                                     ULONG pid,
                                                                     bool withOpenFlags) {
    const std::string dirPath = procRoot + "/" + std::to_string(pid);
    // One process directory: the descriptors and their fdinfo files come from the same process.
    const UniqueFd dir(open(dirPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir.Valid()) return {};
    const UniqueFd fdDirOwner(openat(dir.Get(), "fd", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const UniqueFd fdInfoDirOwner(
        withOpenFlags ? openat(dir.Get(), "fdinfo", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
    const int fdDir = fdDirOwner.Get();
    const int fdInfoDir = fdInfoDirOwner.Get();
    const std::vector<ULONG> descriptors = ListDescriptors(fdDir);

    // Each descriptor is read on its own, so a large table is shared out among a few threads;
    // a descriptor closed meanwhile leaves its slot unused.
    std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> slots(descriptors.size());
    std::vector<char> present(descriptors.size(), 0);
    const auto readRange = [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            present[i] = ReadEntry(fdDir, fdInfoDir, pid, descriptors[i], slots[i]);
    };
    const size_t workers =
        std::min<size_t>(std::max(1u, std::thread::hardware_concurrency()),
                         std::min<size_t>(kMaxReaders, descriptors.size() / kDescriptorsPerReader));
    if (workers <= 1) {
        readRange(0, descriptors.size());
    } else {
        std::vector<std::thread> helpers;
        const size_t share = (descriptors.size() + workers - 1) / workers;
        for (size_t w = 1; w < workers; ++w) {
            const size_t begin = std::min(w * share, descriptors.size());
            const size_t end = std::min((w + 1) * share, descriptors.size());
            try {
                helpers.emplace_back(readRange, begin, end);
            } catch (const std::system_error&) {
                readRange(begin, end);  // no thread to be had: this one reads that share too
            }
        }
        readRange(0, std::min(share, descriptors.size()));
        for (auto& helper : helpers) helper.join();
    }

    std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> entries;
    entries.reserve(slots.size());
    for (size_t i = 0; i < slots.size(); ++i) {
        if (present[i]) entries.push_back(slots[i]);
    }
    return entries;
}

}  // namespace vlinux

namespace {

// The entries in the table's shape, or the size it needs.
NTSTATUS CopyTable(const std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO>& entries, void* buffer,
                   ULONG length, ULONG* returnLength) {
    const size_t needed = offsetof(SYSTEM_HANDLE_INFORMATION, Handles) +
                          entries.size() * sizeof(SYSTEM_HANDLE_TABLE_ENTRY_INFO);
    if (needed > 0xFFFFFFFFu) return STATUS_NO_MEMORY;
    if (returnLength) *returnLength = static_cast<ULONG>(needed);
    if (!buffer || length < needed) return STATUS_INFO_LENGTH_MISMATCH;
    auto* table = static_cast<SYSTEM_HANDLE_INFORMATION*>(buffer);
    table->NumberOfHandles = entries.size();
    if (!entries.empty())
        std::memcpy(table->Handles, entries.data(), entries.size() * sizeof entries[0]);
    return STATUS_SUCCESS;
}

}  // namespace

NTSTATUS QueryProcessHandles(DWORD pid, void* buffer, ULONG length, ULONG* returnLength) {
    std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> entries;
    // The Handles tab shows a descriptor's number, type and name: its open flags, which cost
    // three calls of fdinfo each, are left out.
    if (pid > 0) entries = vlinux::ReadProcessHandleEntries(vlinux::ProcRoot(), pid, false);
    return CopyTable(entries, buffer, length, returnLength);
}

NTSTATUS NtQuerySystemInformation(ULONG informationClass, LPVOID buffer, ULONG length,
                                  ULONG* returnLength) {
    if (informationClass != SystemHandleInformation) return STATUS_INVALID_INFO_CLASS;
    const std::string& root = vlinux::ProcRoot();
    const vlinux::UniqueDir processes(opendir(root.c_str()));
    if (!processes) return STATUS_ACCESS_DENIED;
    std::vector<ULONG> pids;
    while (const dirent* item = readdir(processes.get())) {
        unsigned long pid = 0;
        if (vlinux::ParseNumber(item->d_name, pid) && pid > 0 && pid <= 0xFFFFFFFFu)
            pids.push_back(static_cast<ULONG>(pid));
    }
    std::sort(pids.begin(), pids.end());
    std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> entries;
    for (ULONG pid : pids) {
        const auto own = vlinux::ReadProcessHandleEntries(root, pid, true);
        entries.insert(entries.end(), own.begin(), own.end());
    }
    return CopyTable(entries, buffer, length, returnLength);
}
