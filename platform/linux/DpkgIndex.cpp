#include "platform/linux/DpkgIndex.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "platform/linux/DpkgParse.h"
#include "platform/linux/UniqueFd.h"

namespace vlinux {

namespace {

// Larger files are no dpkg database of ours to read.
constexpr off_t kMaxFileBytes = off_t(1) << 30;

// A folder a cache may be kept under: this user's or root's, and nobody else may change what it
// holds (a shared folder with the sticky bit, such as /tmp, lets nobody replace what is ours).
bool TrustedFolder(int fd) {
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
    return (st.st_mode & 022) == 0 || ((st.st_mode & S_ISVTX) && st.st_uid == 0);
}

// The cache's folder, opened folder by folder from the root without following a symbolic link,
// each folder checked as it is reached; made (owner-only) where it is missing when create is
// set. Not valid when it is missing or any folder on the way is not to be trusted.
UniqueFd OpenCacheFolder(const std::string& folder, bool create) {
    if (folder.empty() || folder[0] != '/') return UniqueFd();
    UniqueFd at(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    size_t start = 1;
    while (at.Valid() && start < folder.size()) {
        if (!TrustedFolder(at.Get())) return UniqueFd();
        size_t end = folder.find('/', start);
        if (end == std::string::npos) end = folder.size();
        const std::string name = folder.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name == ".") continue;
        if (name == "..") return UniqueFd();
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        UniqueFd next(::openat(at.Get(), name.c_str(), flags));
        if (!next.Valid() && errno == ENOENT && create &&
            ::mkdirat(at.Get(), name.c_str(), 0700) == 0)
            next = UniqueFd(::openat(at.Get(), name.c_str(), flags));
        at = std::move(next);
    }
    if (!at.Valid() || !TrustedFolder(at.Get())) return UniqueFd();
    return at;
}

std::string FolderOf(const std::string& file) { return file.substr(0, file.rfind('/')); }
std::string BaseOf(const std::string& file) { return file.substr(file.rfind('/') + 1); }

bool ReadWholeFile(const std::string& path, std::string& text) {
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!file.Valid()) return false;
    const int fd = file.Get();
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

DpkgIndex::DpkgIndex(std::string root, std::string cacheFile)
    : root_(std::move(root)), cacheFile_(std::move(cacheFile)) {}

DpkgIndex::~DpkgIndex() {
    if (mapped_) ::munmap(const_cast<void*>(mapped_), mappedBytes_);
}

void DpkgIndex::BuildOnce() const {
    std::call_once(built_, [this] { Build(); });
}

void DpkgIndex::Build() const {
    DpkgStamp stamp;
    if (!ReadDpkgStamp(root_, stamp)) return;
    if (MapCache(stamp)) return;
    made_ = ReadLists(stamp);
    if (!table_.Open(made_, stamp)) return;
    WriteCache(made_);
}

// The cache is ours only when it is a plain file of this user that nobody else may write.
bool DpkgIndex::MapCache(const DpkgStamp& stamp) const {
    if (cacheFile_.empty()) return false;
    const UniqueFd folder = OpenCacheFolder(FolderOf(cacheFile_), false);
    if (!folder.Valid()) return false;
    UniqueFd fd(::openat(folder.Get(), BaseOf(cacheFile_).c_str(),
                         O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (!fd.Valid()) return false;
    struct stat st;
    const bool usable = ::fstat(fd.Get(), &st) == 0 && S_ISREG(st.st_mode) &&
                        st.st_uid == ::geteuid() && (st.st_mode & 022) == 0 && st.st_size > 0 &&
                        st.st_size <= kMaxFileBytes;
    void* mapping = usable ? ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ,
                                    MAP_PRIVATE, fd.Get(), 0)
                           : MAP_FAILED;
    fd.Reset();  // the mapping stays without it
    if (mapping == MAP_FAILED) return false;
    const auto bytes = static_cast<size_t>(st.st_size);
    if (!table_.Open(std::string_view(static_cast<const char*>(mapping), bytes), stamp)) {
        ::munmap(mapping, bytes);
        return false;
    }
    mapped_ = mapping;
    mappedBytes_ = bytes;
    return true;
}

std::string DpkgIndex::ReadLists(const DpkgStamp& stamp) const {
    std::string status;
    if (!ReadWholeFile(root_ + "/status", status)) return {};
    const std::string info = root_ + "/info/";
    std::vector<std::string> lists;
    std::vector<std::string> descriptions;
    std::vector<DpkgOwner> owners;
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
        if (!ReadWholeFile(same ? qualified : plain, text) &&
            !ReadWholeFile(same ? plain : qualified, text)) {
            return;
        }
        descriptions.emplace_back(package.ShortDescription);
        lists.push_back(std::move(text));
    });
    // The owners point into the lists' texts, which stay where they are from here on.
    for (size_t owner = 0; owner < lists.size(); ++owner) {
        ParseDpkgList(lists[owner], [&](std::string_view path) {
            owners.push_back({path, static_cast<uint32_t>(owner)});
        });
    }
    return MakeDpkgOwnerTable(stamp, descriptions, std::move(owners));
}

// Written beside its final name and renamed over it, so a reader maps either the old file or
// the new one, whole; a run that cannot write it (or may not trust its folders) goes without.
void DpkgIndex::WriteCache(const std::string& block) const {
    if (cacheFile_.empty()) return;
    const UniqueFd folder = OpenCacheFolder(FolderOf(cacheFile_), true);
    if (!folder.Valid()) return;
    const std::string name = BaseOf(cacheFile_);
    std::string temporary;
    UniqueFd fd;
    for (unsigned attempt = 0; !fd.Valid() && attempt < 16; ++attempt) {
        temporary = name + "." + std::to_string(::getpid()) + "." + std::to_string(attempt);
        fd = UniqueFd(::openat(folder.Get(), temporary.c_str(),
                               O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.Valid() && errno != EEXIST) return;
    }
    if (!fd.Valid()) return;
    size_t done = 0;
    while (done < block.size()) {
        const ssize_t wrote = ::write(fd.Get(), block.data() + done, block.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    const bool closed = fd.Close();
    if (done != block.size() || !closed ||
        ::renameat(folder.Get(), temporary.c_str(), folder.Get(), name.c_str()) != 0)
        ::unlinkat(folder.Get(), temporary.c_str(), 0);
}

bool DpkgIndex::Lookup(std::string_view path, std::string& description) const {
    return table_.Find(path, description);
}

bool DpkgIndex::Describe(const std::string& path, std::string& description) const {
    BuildOnce();
    if (path.empty() || table_.PathCount() == 0) return false;
    if (Lookup(path, description)) return true;
    const std::string twin = MergedUsrTwin(path);
    if (!twin.empty() && Lookup(twin, description)) return true;
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved) == nullptr) return false;
    const std::string real(resolved);
    if (real == path) return false;
    if (Lookup(real, description)) return true;
    const std::string realTwin = MergedUsrTwin(real);
    return !realTwin.empty() && Lookup(realTwin, description);
}

size_t DpkgIndex::PathCount() const {
    BuildOnce();
    return table_.PathCount();
}

std::string DpkgCacheFile() {
    // Root's is the machine's: never in a tree that HOME or XDG_CACHE_HOME point at.
    if (::geteuid() == 0) return "/var/cache/vantorel/dpkg-owners";
    const char* cache = std::getenv("XDG_CACHE_HOME");
    if (cache && cache[0] == '/') return std::string(cache) + "/vantorel/dpkg-owners";
    const char* home = std::getenv("HOME");
    std::string folder = home && home[0] == '/' ? home : "";
    if (folder.empty()) {
        const passwd* user = ::getpwuid(::geteuid());
        if (user && user->pw_dir && user->pw_dir[0] == '/') folder = user->pw_dir;
    }
    return folder.empty() ? std::string() : folder + "/.cache/vantorel/dpkg-owners";
}

const DpkgIndex& SystemDpkgIndex() {
    static const DpkgIndex index("/var/lib/dpkg", DpkgCacheFile());
    return index;
}

}  // namespace vlinux
