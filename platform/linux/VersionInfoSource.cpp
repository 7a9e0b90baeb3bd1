#include "platform/linux/VersionInfoSource.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/linux/KernelModules.h"
#include "platform/linux/VersionNote.h"

namespace vlinux {

namespace {

bool EndsWith(const std::string& s, const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    // The length is compared first because s.size() - n would wrap for a shorter string.
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

bool IsKernelModuleFileName(const std::string& path) {
    return EndsWith(path, ".ko") || EndsWith(path, ".ko.xz") || EndsWith(path, ".ko.zst") ||
           EndsWith(path, ".ko.gz");
}

bool FileVersionSource::FileStamp::operator==(const FileStamp& other) const {
    // The change time catches an edit after which the modification time was set back.
    return Device == other.Device && Inode == other.Inode && Size == other.Size &&
           SameTime(Modified, other.Modified) && SameTime(Changed, other.Changed);
}

bool FileVersionSource::Describe(const std::string& path, VersionInfoContent& content) const {
    // A path that is not absolute ("[vdso]", "[heap]", a bare command name) names no file.
    struct stat st;
    if (path.empty() || path[0] != '/') {
        errno = ENOENT;
        return false;
    }
    if (::stat(path.c_str(), &st) != 0) return false;
    // The file is stamped before it is read: when it changes in between, the answer is kept
    // under the older stamp and the next question reads the file again.
    const FileStamp stamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto known = answers_.find(path);
        if (known != answers_.end() && known->second.Stamp == stamp) {
            if (!known->second.Described) {
                errno = ENODATA;
                return false;
            }
            content = known->second.Content;
            return true;
        }
    }
    Answer answer;
    answer.Stamp = stamp;
    answer.Described = DescribeFile(path, answer.Content);
    {
        std::lock_guard<std::mutex> guard(lock_);
        answers_[path] = answer;
    }
    if (!answer.Described) {
        errno = ENODATA;
        return false;
    }
    content = std::move(answer.Content);
    return true;
}

bool FileVersionSource::DescribeFile(const std::string& path, VersionInfoContent& content) const {
    VersionInfoContent found;
    VersionNote note;
    // A note ends the search even when its description is empty. A kernel module without a
    // readable description still goes on to the package lookup.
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
