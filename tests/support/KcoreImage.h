// A kernel core image as /proc/kcore presents one: an ELF core file whose loadable segments
// hold bytes at kernel addresses, each segment's bytes at a page boundary. The kernel tests'
// fixtures and the helper's fuzzer both read the kernel's tables from one.
#pragma once

#include <elf.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

struct TKcoreSegment {
    uint64_t Address;
    std::string Bytes;
};

inline std::string KcoreImage(const std::vector<TKcoreSegment>& segments)
{
    constexpr size_t kPage = 4096;
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_CORE;
    header.e_machine = EM_X86_64;
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof header;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = static_cast<Elf64_Half>(segments.size());

    std::vector<Elf64_Phdr> programHeaders(segments.size());
    size_t offset = kPage;
    for (size_t i = 0; i < segments.size(); ++i) {
        Elf64_Phdr& segment = programHeaders[i];
        segment.p_type = PT_LOAD;
        segment.p_offset = offset;
        segment.p_vaddr = segments[i].Address;
        segment.p_filesz = segment.p_memsz = segments[i].Bytes.size();
        offset += (segments[i].Bytes.size() + kPage - 1) / kPage * kPage;
    }
    std::string image(reinterpret_cast<const char*>(&header), sizeof header);
    image.append(reinterpret_cast<const char*>(programHeaders.data()),
                 programHeaders.size() * sizeof(Elf64_Phdr));
    for (size_t i = 0; i < segments.size(); ++i) {
        image.resize(programHeaders[i].p_offset, '\0');
        image += segments[i].Bytes;
    }
    return image;
}
