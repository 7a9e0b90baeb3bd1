// Reads kernel memory through /proc/kcore, the ELF core image of the running kernel: a virtual
// address is found in one of its loadable segments and read at that segment's file offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/UniqueFd.h"

class TKernelCore {
public:
    TKernelCore() = default;
    ~TKernelCore();
    TKernelCore(const TKernelCore&) = delete;
    TKernelCore& operator=(const TKernelCore&) = delete;

    // Opens the core file and reads its segment table; false when it is absent or not a
    // 64-bit ELF core.
    bool Open(const std::string& path);
    // Reads size bytes at a kernel virtual address; false unless one segment holds all of them
    // and they could be read.
    bool Read(uint64_t address, void* buffer, size_t size) const;

private:
    struct Segment {
        uint64_t Address;
        uint64_t Size;
        uint64_t Offset;
    };
    vlinux::UniqueFd fd_;
    std::vector<Segment> segments_;
};
