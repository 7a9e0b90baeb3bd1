// Fuzzes the /proc/kcore reader: the input's first 12 bytes name one read (address, size), the
// rest is the core file, held in memory and opened by its /proc/self/fd path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "driver/linux/KernelCore.h"

namespace {

int CoreFile()
{
    static const int fd = memfd_create("kcore", MFD_CLOEXEC);
    return fd;
}

bool Replace(int fd, const uint8_t* data, size_t size)
{
    if (ftruncate(fd, 0) != 0) return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t wrote = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12) return 0;
    uint64_t address;
    uint32_t length;
    std::memcpy(&address, data, sizeof address);
    std::memcpy(&length, data + 8, sizeof length);
    length %= 65537;  // at most a full interrupt table's worth and a byte
    const int fd = CoreFile();
    if (fd < 0 || !Replace(fd, data + 12, size - 12)) return 0;

    TKernelCore core;
    if (!core.Open("/proc/self/fd/" + std::to_string(fd))) return 0;
    std::vector<uint8_t> buffer(length ? length : 1);
    // A read that succeeds came from the file, so it cannot be longer than the file.
    if (core.Read(address, buffer.data(), length) && length > size - 12) __builtin_trap();
    // The edges of the address space.
    core.Read(address + length, buffer.data(), buffer.size());
    core.Read(~uint64_t(0), buffer.data(), 1);
    core.Read(0, buffer.data(), buffer.size());
    return 0;
}
