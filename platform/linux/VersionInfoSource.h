// Where the version block of a file comes from. The file description is taken, first match
// wins, from our own version note (which also gives the file version), from the modinfo
// description of a kernel module file, or from the short description of the Debian package
// that owns the file.
#pragma once

#include <string>

#include "platform/linux/DpkgIndex.h"
#include "platform/linux/VersionInfoBlock.h"

namespace vlinux {

// A kernel module file as libkmod reads it: .ko, .ko.xz, .ko.zst or .ko.gz.
bool IsKernelModuleFileName(const std::string& path);

class FileVersionSource {
public:
    explicit FileVersionSource(const DpkgIndex& dpkg) : dpkg_(dpkg) {}

    // False, with errno set (ENOENT for a missing file, ENODATA when nothing describes it),
    // when the file gets no block.
    bool Describe(const std::string& path, VersionInfoContent& content) const;

private:
    const DpkgIndex& dpkg_;
};

// The source over the machine's dpkg database.
const FileVersionSource& SystemFileVersionSource();

}  // namespace vlinux
