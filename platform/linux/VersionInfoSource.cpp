#include "platform/linux/VersionInfoSource.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/linux/KernelModules.h"
#include "platform/linux/VersionNote.h"

namespace vlinux {

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

}  // namespace

bool IsKernelModuleFileName(const std::string& path) {
    return EndsWith(path, ".ko") || EndsWith(path, ".ko.xz") || EndsWith(path, ".ko.zst") ||
           EndsWith(path, ".ko.gz");
}

bool FileVersionSource::Describe(const std::string& path, VersionInfoContent& content) const {
    struct stat st;
    if (path.empty() || ::stat(path.c_str(), &st) != 0) {
        if (path.empty()) errno = ENOENT;
        return false;
    }
    VersionInfoContent found;
    VersionNote note;
    if (ReadVersionNote(path, note)) {
        found.Description = note.Description;
        found.HasFileVersion = true;
        found.Major = note.Major;
        found.Minor = note.Minor;
        found.Release = note.Release;
        found.Build = note.Build;
    } else if (!(IsKernelModuleFileName(path) &&
                 KernelModuleDescription(path, found.Description)) &&
               !dpkg_.Describe(path, found.Description)) {
        errno = ENODATA;
        return false;
    }
    content = std::move(found);
    return true;
}

const FileVersionSource& SystemFileVersionSource() {
    static const FileVersionSource source(SystemDpkgIndex());
    return source;
}

}  // namespace vlinux
