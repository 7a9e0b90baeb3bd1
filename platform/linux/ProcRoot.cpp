#include "platform/linux/ProcRoot.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <climits>

#include "platform/linux/UniqueFd.h"

namespace vlinux {

namespace {
std::string& Root() {
    static std::string root = "/proc";
    return root;
}

enum class Until { End, ShortRead };

// From the fd's offset, or from the start at offsets when positioned.
bool ReadFd(int fd, std::string& bytes, size_t maxBytes, bool positioned = false,
            Until until = Until::End) {
    std::string out;
    // /proc files report no size: read in chunks until the end or the limit.
    char chunk[16384];
    while (out.size() < maxBytes) {
        const size_t want = std::min(sizeof chunk, maxBytes - out.size());
        const ssize_t got = positioned ? pread(fd, chunk, want, static_cast<off_t>(out.size()))
                                       : read(fd, chunk, want);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        out.append(chunk, static_cast<size_t>(got));
        if (until == Until::ShortRead && static_cast<size_t>(got) < want) break;
    }
    bytes = std::move(out);
    return true;
}
}  // namespace

void SetProcRoot(const std::string& root) { Root() = root; }
const std::string& ProcRoot() { return Root(); }
bool IsLiveProcRoot() { return Root() == "/proc"; }

bool ReadFileAt(int dirFd, const char* name, std::string& bytes, size_t maxBytes) {
    const UniqueFd fd(openat(dirFd, name, O_RDONLY | O_CLOEXEC));
    return fd.Valid() && ReadFd(fd.Get(), bytes, maxBytes);
}

bool ReadRecordFileAt(int dirFd, const char* name, std::string& bytes, size_t maxBytes) {
    const UniqueFd fd(openat(dirFd, name, O_RDONLY | O_CLOEXEC));
    return fd.Valid() && ReadFd(fd.Get(), bytes, maxBytes, false, Until::ShortRead);
}

bool ReadOpenFile(int fd, std::string& bytes, size_t maxBytes) {
    return ReadFd(fd, bytes, maxBytes, true);
}

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    return ReadFileAt(AT_FDCWD, path.c_str(), bytes, SIZE_MAX);
}

}  // namespace vlinux
