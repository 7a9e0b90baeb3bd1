/*
 * Maps kernel virtual addresses to offsets in an ELF core file. Open must succeed first: it keeps
 * the descriptor and the list of segments, and Read then searches that list without touching the
 * headers again.
 */
#include "driver/linux/KernelCore.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

namespace {

// pread may return fewer bytes than asked, so it is repeated until size is reached; end of file
// counts as failure.
bool ReadAt(int fd, void* buffer, size_t size, uint64_t offset) {
    size_t done = 0;
    while (done < size) {
        const ssize_t got = pread(fd, static_cast<char*>(buffer) + done, size - done,
                                  static_cast<off_t>(offset + done));
        if (got <= 0) return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

}  // namespace

TKernelCore::~TKernelCore() = default;

bool TKernelCore::Open(const std::string& path) {
    // Opening again drops the earlier file's segments, so none is paired with the new descriptor.
    segments_.clear();
    fd_.Reset(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd_.Valid()) return false;

    Elf64_Ehdr header;
    const bool valid = ReadAt(fd_.Get(), &header, sizeof header, 0) &&
                       std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
                       header.e_ident[EI_CLASS] == ELFCLASS64 && header.e_type == ET_CORE &&
                       header.e_phentsize == sizeof(Elf64_Phdr) && header.e_phnum > 0;
    if (valid) {
        for (unsigned i = 0; i < header.e_phnum; ++i) {
            Elf64_Phdr program;
            if (!ReadAt(fd_.Get(), &program, sizeof program,
                        header.e_phoff + uint64_t(i) * sizeof program))
                break;
            if (program.p_type == PT_LOAD && program.p_filesz > 0)
                segments_.push_back({program.p_vaddr, program.p_filesz, program.p_offset});
        }
    }
    if (segments_.empty()) {
        fd_.Reset();
        return false;
    }
    return true;
}

bool TKernelCore::Read(uint64_t address, void* buffer, size_t size) const {
    if (!fd_.Valid()) return false;
    for (const Segment& segment : segments_) {
        if (address < segment.Address) continue;
        const uint64_t into = address - segment.Address;
        // Comparing with the room left avoids an overflowing sum: at 0xF00 in a segment of 0x1000
        // bytes, 0x100 bytes fit and 0x101 do not.
        if (into >= segment.Size || size > segment.Size - into) continue;
        return ReadAt(fd_.Get(), buffer, size, segment.Offset + into);
    }
    return false;
}
