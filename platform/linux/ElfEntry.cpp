#include "platform/linux/ElfEntry.h"

#include <elf.h>

#include <algorithm>
#include <cstring>

namespace vlinux {

bool ElfEntryPoint(const uint8_t* header, size_t size, uint64_t base, uint64_t pageSize,
                   uint64_t& entry) {
    Elf64_Ehdr ehdr;
    if (size < sizeof ehdr) return false;
    // Copied out because the buffer need not be aligned for the struct.
    std::memcpy(&ehdr, header, sizeof ehdr);
    if (std::memcmp(ehdr.e_ident, ELFMAG, SELFMAG) != 0 || ehdr.e_ident[EI_CLASS] != ELFCLASS64)
        return false;
    if (ehdr.e_type != ET_EXEC && ehdr.e_type != ET_DYN) return false;
    if (ehdr.e_entry == 0) {
        entry = 0;
        return true;
    }
    // Fixed-address images hold the final address already, so their program headers are not
    // needed.
    if (ehdr.e_type == ET_EXEC) {
        entry = ehdr.e_entry;
        return true;
    }
    // Testing e_phoff first keeps the subtraction from wrapping, and dividing avoids an
    // overflowing product. With 4096 bytes and e_phoff 64, up to 4032 / 56 = 72 headers fit.
    if (ehdr.e_phentsize != sizeof(Elf64_Phdr) || ehdr.e_phoff > size ||
        ehdr.e_phnum > (size - ehdr.e_phoff) / sizeof(Elf64_Phdr))
        return false;
    bool haveLoad = false;
    uint64_t lowest = 0;
    for (unsigned i = 0; i < ehdr.e_phnum; ++i) {
        Elf64_Phdr phdr;
        std::memcpy(&phdr, header + ehdr.e_phoff + i * sizeof phdr, sizeof phdr);
        if (phdr.p_type != PT_LOAD) continue;
        if (!haveLoad || phdr.p_vaddr < lowest) lowest = phdr.p_vaddr;
        haveLoad = true;
    }
    if (!haveLoad) return false;
    // pageSize must be a power of two for this mask; 0 means no rounding.
    const uint64_t mask = pageSize ? ~(pageSize - 1) : ~uint64_t(0);
    // With base 0x7f0000400000, lowest 0x1234, 4096-byte pages and e_entry 0x1500, the bias is
    // 0x7f00003ff000 and the entry 0x7f0000400500.
    entry = ehdr.e_entry + (base - (lowest & mask));
    return true;
}

bool MappedImageEntryPoint(uint64_t base, uint64_t end, uint64_t pageSize, const MemoryReader& read,
                           uint64_t& entry) {
    uint8_t header[4096];
    const size_t want =
        static_cast<size_t>(end > base ? std::min<uint64_t>(sizeof header, end - base) : 0);
    const ssize_t got = want ? read(base, header, want) : -1;
    if (got <= 0) return false;
    if (!ElfEntryPoint(header, static_cast<size_t>(got), base, pageSize, entry)) entry = 0;
    return true;
}

}  // namespace vlinux
