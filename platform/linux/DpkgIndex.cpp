/*
 * Maps installed file paths to the short description of the package that owns them. The first
 * query triggers a single build, which walks the parsed status text, loads the path list of each
 * package with files on disk and enters its paths in a hash map. Keys are views into the kept list
 * texts, and values are positions in the descriptions. Queries then try several spellings of a
 * path against that map, which does not change after the build.
 */
#include "platform/linux/DpkgIndex.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/linux/DpkgParse.h"

namespace vlinux {

namespace {

// Larger files are no dpkg database of ours to read.
constexpr off_t kMaxFileBytes = off_t(1) << 30;

// Fails for anything but a regular file within the size limit. An empty file succeeds with empty
// text.
bool ReadWholeFile(const std::string& path, std::string& text) {
    // O_NONBLOCK keeps the open from hanging on a FIFO, which the S_ISREG test then rejects.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileBytes;
    if (ok) {
        text.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t got = ::read(fd, &text[done], text.size() - done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;  // shrank meanwhile: keep what was there
            done += static_cast<size_t>(got);
        }
        text.resize(done);
    }
    ::close(fd);
    return ok;
}

// Matches whole path components: "/lib" fits "/lib" and "/lib/x" but not "/lib32/x", where a '3'
// follows instead of a slash.
bool StartsWithDir(const std::string& path, const char* dir, size_t dirLength) {
    return path.compare(0, dirLength, dir) == 0 &&
           (path.size() == dirLength || path[dirLength] == '/');
}

}  // namespace

std::string MergedUsrTwin(const std::string& path) {
    static const char* const kDirs[] = {"/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
    for (const char* dir : kDirs) {
        const size_t length = std::char_traits<char>::length(dir);
        if (StartsWithDir(path, dir, length)) return "/usr" + path;
        // "/usr/bin/x" gives "/bin/x", while "/usr/local/bin/x" has no twin because "/local" is
        // not in the table.
        if (path.compare(0, 4, "/usr") == 0 && StartsWithDir(path.substr(4), dir, length)) {
            return path.substr(4);
        }
    }
    return std::string();
}

DpkgIndex::DpkgIndex(std::string root) : root_(std::move(root)) {}

void DpkgIndex::BuildOnce() const {
    std::call_once(built_, [this] { Build(); });
}

void DpkgIndex::Build() const {
    std::string status;
    // The build is not repeated: without a status file the index stays empty and lookups return
    // false.
    if (!ReadWholeFile(root_ + "/status", status)) return;
    const std::string info = root_ + "/info/";
    owners_.reserve(1 << 17);
    ParseDpkgStatus(status, [&](const DpkgPackage& package) {
        if (!package.FilesInstalled) return;
        // A Multi-Arch: same package keeps its list as <name>:<arch>.list, the others as
        // <name>.list; try the expected one first and the other one after it.
        const std::string plain = info + std::string(package.Name) + ".list";
        std::string qualified;
        if (!package.Architecture.empty()) {
            qualified = info + std::string(package.Name) + ":" + std::string(package.Architecture) +
                        ".list";
        }
        const bool same = package.MultiArch == "same";
        std::string text;
        // With no architecture the qualified name is empty, so opening it fails and the plain name
        // decides.
        if (!ReadWholeFile(same ? qualified : plain, text) &&
            !ReadWholeFile(same ? plain : qualified, text)) {
            return;
        }
        // The number is taken before the description is appended, so it is the index of that new
        // entry.
        const auto owner = static_cast<uint32_t>(descriptions_.size());
        // The description is copied because the package's views point into status, which goes away
        // when Build returns.
        descriptions_.emplace_back(package.ShortDescription);
        lists_.push_back(std::move(text));
        // The text must be in its final place in lists_ before it is parsed, or the keys would
        // point into the wrong string. emplace keeps the first owner of a path listed by several
        // packages, as shared directories are.
        ParseDpkgList(lists_.back(), [&](std::string_view path) { owners_.emplace(path, owner); });
    });
}

bool DpkgIndex::Lookup(std::string_view path, std::string& description) const {
    const auto it = owners_.find(path);
    if (it == owners_.end()) return false;
    description = descriptions_[it->second];
    return true;
}

// Goes from cheap to costly: two map lookups first, and realpath, which has to touch the file
// system, only when both miss. A path that does not exist can therefore still be found as spelled.
// On false the description is left unchanged.
bool DpkgIndex::Describe(const std::string& path, std::string& description) const {
    BuildOnce();
    if (path.empty() || owners_.empty()) return false;
    if (Lookup(path, description)) return true;
    const std::string twin = MergedUsrTwin(path);
    if (!twin.empty() && Lookup(twin, description)) return true;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return false;
    const std::string real(resolved);
    // The path was already canonical, so it and its twin have been tried.
    if (real == path) return false;
    if (Lookup(real, description)) return true;
    const std::string realTwin = MergedUsrTwin(real);
    return !realTwin.empty() && Lookup(realTwin, description);
}

size_t DpkgIndex::PathCount() const {
    BuildOnce();
    return owners_.size();
}

const DpkgIndex& SystemDpkgIndex() {
    // Constructing the index reads nothing; the first Describe or PathCount does.
    static const DpkgIndex index;
    return index;
}

}  // namespace vlinux
