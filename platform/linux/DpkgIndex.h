// Which Debian package owns a file: an index path -> short description over dpkg's database,
// built once, on first use, from a root folder (the machine's is /var/lib/dpkg).
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vlinux {

// The other spelling of a path on a merged-/usr system: /bin/x <-> /usr/bin/x, and the same
// for /sbin, /lib, /lib32, /lib64 and /libx32. Empty when the path has no twin.
std::string MergedUsrTwin(const std::string& path);

class DpkgIndex {
public:
    explicit DpkgIndex(std::string root = "/var/lib/dpkg");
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
    bool Lookup(std::string_view path, std::string& description) const;

    std::string root_;
    mutable std::once_flag built_;
    // The .list files' texts; the index's keys point into them (a deque never moves them).
    mutable std::deque<std::string> lists_;
    mutable std::vector<std::string> descriptions_;
    mutable std::unordered_map<std::string_view, uint32_t> owners_;
};

// The machine's database, read on first use and kept for the rest of the run.
const DpkgIndex& SystemDpkgIndex();

}  // namespace vlinux
