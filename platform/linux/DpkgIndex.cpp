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
    UniqueFd fd(::open(cacheFile_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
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
// the new one, whole; a run that cannot write it only goes without.
void DpkgIndex::WriteCache(const std::string& block) const {
    if (cacheFile_.empty()) return;
    const size_t slash = cacheFile_.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = cacheFile_.substr(0, slash);
        for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
            const std::string part = folder.substr(0, at);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
            if (at == std::string::npos) break;
        }
        struct stat st;
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            return;
    }
    std::string temporary = cacheFile_ + ".XXXXXX";
    UniqueFd fd(::mkostemp(&temporary[0], O_CLOEXEC));
    if (!fd.Valid()) return;
    size_t done = 0;
    while (done < block.size()) {
        const ssize_t wrote = ::write(fd.Get(), block.data() + done, block.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
    const bool closed = fd.Close();
    if (done != block.size() || !closed || ::rename(temporary.c_str(), cacheFile_.c_str()) != 0)
        ::unlink(temporary.c_str());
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
