// The entry point of an ELF image mapped in a process, from the bytes of its first page.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vlinux {

// header: the bytes mapped at base (the ELF header and, normally, the program headers right
// after it). The entry is e_entry plus the load bias: for ET_DYN the bias is base minus the
// page of the lowest PT_LOAD address, for ET_EXEC 0. An image without an entry (e_entry 0)
// gives 0. False when the bytes are no 64-bit ELF header or its program headers are not in them.
bool ElfEntryPoint(const uint8_t* header, size_t size, uint64_t base, uint64_t pageSize,
                   uint64_t& entry);

// Reads a process's memory at an address: the count read, -1 when nothing could be read.
using MemoryReader = std::function<ssize_t(uint64_t address, void* buffer, size_t size)>;

// The entry point of the image mapped from base to end, from the first page at base as read
// (or less, when the image is smaller); 0 when that is no ELF header. False when nothing
// could be read there.
bool MappedImageEntryPoint(uint64_t base, uint64_t end, uint64_t pageSize, const MemoryReader& read,
                           uint64_t& entry);

}  // namespace vlinux
