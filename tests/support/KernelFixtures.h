// Small fixtures of the kernel and helper tests: a temporary folder, a fake kernel core image,
// and a fake /proc tree whose descriptor links say what a test wants them to say.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/KcoreImage.h"

class TTempFolder {
public:
    TTempFolder()
    {
        char pattern[] = "/tmp/vt-kernel-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made ? made : "";
    }
    ~TTempFolder()
    {
        if (!path_.empty()) {
            const std::string command = "rm -rf '" + path_ + "'";
            if (std::system(command.c_str()) != 0) { /* left behind in /tmp */
            }
        }
    }
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline void MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        mkdir(path.substr(0, slash).c_str(), 0755);
        if (slash == std::string::npos) break;
    }
}

// A descriptor open on a file of the folder that has been deleted, whose path (4,090 bytes) is
// too long for readlink to give back with the " (deleted)" mark; -1 when it cannot be made.
inline int OpenDeletedFileWithTooLongAPath(const TTempFolder& folder)
{
    std::string path = folder.Path();
    const std::string part(200, 'd');
    while (path.size() + 1 + part.size() + 1 + 40 < 4090) {
        path += "/" + part;
        if (mkdir(path.c_str(), 0700) != 0) return -1;
    }
    path += "/" + std::string(4090 - path.size() - 1, 'f');
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0 && unlink(path.c_str()) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// An ELF core file with one loadable segment holding bytes at a kernel address.
inline void WriteFakeKcore(const std::string& path, uint64_t address,
                           const std::vector<uint8_t>& bytes)
{
    WriteText(path, KcoreImage({{address, std::string(bytes.begin(), bytes.end())}}));
}
