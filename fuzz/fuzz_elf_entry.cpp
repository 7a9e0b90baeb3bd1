// Fuzzes the entry point reader over the first bytes of a mapped image.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/linux/ElfEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    uint64_t base;
    std::memcpy(&base, data, sizeof base);  // the first 8 bytes pick the load address
    uint64_t entry = 0;
    vlinux::ElfEntryPoint(data + 8, size - 8, base & ~uint64_t(4095), 4096, entry);
    return 0;
}
