// Which Debian package owns a file: an index path -> short description over dpkg's database,
// made once, on first use, from a root folder (the machine's is /var/lib/dpkg). Reading every
// package's file list costs more than the rest of a snapshot, so the index is kept in a cache
// file while the database stays the same, and later runs map that file instead.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "platform/linux/DpkgOwnerTable.h"

namespace vlinux {

// The other spelling of a path on a merged-/usr system: /bin/x <-> /usr/bin/x, and the same
// for /sbin, /lib, /lib32, /lib64 and /libx32. Empty when the path has no twin.
std::string MergedUsrTwin(const std::string& path);

class DpkgIndex {
public:
    // cacheFile: where the index is kept between runs; empty keeps it in memory only.
    explicit DpkgIndex(std::string root = "/var/lib/dpkg", std::string cacheFile = {});
    ~DpkgIndex();
    DpkgIndex(const DpkgIndex&) = delete;
    DpkgIndex& operator=(const DpkgIndex&) = delete;

    // The short description of the package that owns the file, found by the path as given,
    // its merged-/usr twin, its resolved path (realpath) and that one's twin.
    bool Describe(const std::string& path, std::string& description) const;

    // Number of paths in the index (builds it).
    size_t PathCount() const;

private:
    void BuildOnce() const;
    void Build() const;
    bool MapCache(const DpkgStamp& stamp) const;
    std::string ReadLists(const DpkgStamp& stamp) const;
    void WriteCache(const std::string& block) const;
    bool Lookup(std::string_view path, std::string& description) const;

    std::string root_;
    std::string cacheFile_;
    mutable std::once_flag built_;
    mutable DpkgOwnerTable table_;
    mutable std::string made_;              // the table when it was made in this run
    mutable const void* mapped_ = nullptr;  // or the cache file's mapping
    mutable size_t mappedBytes_ = 0;
};

// Where the machine's index is kept for the user: root's in /var/cache/vantorel/dpkg-owners,
// another user's in $XDG_CACHE_HOME/vantorel/dpkg-owners, else under ~/.cache; empty when the
// user has no home folder. The file is used only where every folder on its path belongs to the
// user or root and nobody else may change it; its folders are opened one by one, never through
// a symbolic link.
std::string DpkgCacheFile();

// The machine's database, read on first use and kept for the rest of the run.
const DpkgIndex& SystemDpkgIndex();

}  // namespace vlinux
