// Where the version block of a file comes from. The file description is taken, first match
// wins, from our own version note (which also gives the file version), from the modinfo
// description of a kernel module file, or from the short description of the Debian package
// that owns the file.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/linux/DpkgIndex.h"
#include "platform/linux/VersionInfoBlock.h"

namespace vlinux {

// A kernel module file as libkmod reads it: .ko, .ko.xz, .ko.zst or .ko.gz.
bool IsKernelModuleFileName(const std::string& path);

class FileVersionSource {
public:
    explicit FileVersionSource(const DpkgIndex& dpkg) : dpkg_(dpkg) {}
    FileVersionSource(const FileVersionSource&) = delete;
    FileVersionSource& operator=(const FileVersionSource&) = delete;

    // False, with errno set (ENOENT for a missing file, ENODATA when nothing describes it),
    // when the file gets no block. A file is looked into once while it stays the same file
    // with the same contents (device, inode, size, change and modification times): every
    // process that maps the C library asks for it, and the answer is the same each time.
    bool Describe(const std::string& path, VersionInfoContent& content) const;

private:
    // What identifies one state of a file's contents.
    struct FileStamp {
        dev_t Device = 0;
        ino_t Inode = 0;
        off_t Size = 0;
        timespec Modified = {};
        timespec Changed = {};
        bool operator==(const FileStamp& other) const;
    };
    struct Answer {
        FileStamp Stamp;
        bool Described = false;
        VersionInfoContent Content;
    };

    bool DescribeFile(const std::string& path, VersionInfoContent& content) const;

    const DpkgIndex& dpkg_;
    mutable std::mutex lock_;
    mutable std::unordered_map<std::string, Answer> answers_;
};

// The source over the machine's dpkg database.
const FileVersionSource& SystemFileVersionSource();

}  // namespace vlinux
