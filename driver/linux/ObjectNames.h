// The name of an open descriptor of a process: its target as /proc/PID/fd shows it, a socket by
// its endpoints where the kernel's socket tables list it, and no name for the anonymous kinds
// (eventfd, epoll, timerfd, signalfd, inotify, pidfd ...), whose kind is their type.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "driver/linux/SocketTables.h"
#include "platform/linux/UniqueFd.h"

enum class TNameResult {
    Named,    // name holds the name
    Unnamed,  // an anonymous kind: the object has no name
    Gone,     // the process or the descriptor does not exist (or cannot be examined)
};

class TObjectNamer {
public:
    explicit TObjectNamer(std::string procRoot) : procRoot_(std::move(procRoot)) {}
    ~TObjectNamer();
    TObjectNamer(const TObjectNamer&) = delete;
    TObjectNamer& operator=(const TObjectNamer&) = delete;

    TNameResult Name(uint32_t pid, uint32_t fd, std::string& name);

private:
    // The directory of the process last asked about stays open between requests: a handle page
    // asks for every descriptor of one process in a row. An open directory of a process that
    // has ended answers nothing, so a failed read through it is retried once through a fresh
    // directory, which finds whoever has the number now.
    int OpenProcessDir(uint32_t pid);
    void ForgetProcessDir();
    bool ReadDescriptor(uint32_t pid, uint32_t fd, int& dir, std::string& target);
    // Whether the kept process has the descriptor open (its link is there), named or not.
    bool DescriptorExists(uint32_t fd) const;

    // The socket tables of one network namespace, read once and kept for a moment: a handle
    // page asks for every descriptor of a process in a row.
    struct Tables {
        TSocketNames Names;
        std::chrono::steady_clock::time_point ReadAt;
    };
    const TSocketNames& SocketNames(int processDir);

    std::string procRoot_;
    std::unordered_map<std::string, Tables> tables_;
    uint32_t keptPid_ = 0;
    vlinux::UniqueFd keptDir_;
    vlinux::UniqueFd keptFdDir_;  // its fd folder: a name is one lookup in it
    std::string keptNetKey_;      // the kept process's network namespace, read with its tables
    std::chrono::steady_clock::time_point keptNetKeyAt_;
};

// UTF-16 code units of a name (UTF-8 bytes; a byte that is not UTF-8 becomes U+FFFD), at most
// maxUnits of them, never ending inside a surrogate pair.
std::u16string NameToUtf16(const std::string& name, size_t maxUnits);
