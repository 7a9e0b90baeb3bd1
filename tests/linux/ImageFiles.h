// Files the Linux-layer tests write into fake /proc trees, and what the loader makes of an
// image file on disk.
#pragma once

#include <elf.h>
#include <fcntl.h>
#include <pwd.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Gives a fake process directory the owner a real one has: its process's effective user, the
// second number of the "Uid:" line the fixture writes for it (the readers take the owner from
// the directory, as from a live /proc). Only root may give any owner: run as another user, the
// directory stays that user's, and FixtureOwnerName says whom to expect.
inline void OwnProcessDirectory(const std::string& dir, const std::string& uids)
{
    unsigned long real = 0, effective = 0;
    ASSERT_EQ(std::sscanf(uids.c_str(), "%lu %lu", &real, &effective), 2) << uids;
    if (geteuid() != 0) return;
    ASSERT_EQ(chown(dir.c_str(), static_cast<uid_t>(effective), static_cast<gid_t>(-1)), 0)
        << dir << ": " << std::strerror(errno);
}

// The owner's name that a fixture directory given to uid shows: its name, or its number when
// it has none ("4000123"); the runner's own when the tests do not run as root.
inline std::string FixtureOwnerName(uid_t uid)
{
    const uid_t owner = geteuid() == 0 ? uid : geteuid();
    const passwd* entry = getpwuid(owner);
    return entry ? std::string(entry->pw_name) : std::to_string(owner);
}

// An ELF header of a shared object with one load at 0, written at an address of a "mem" file.
inline void WriteElfAt(const std::string& memPath, uint64_t address, uint64_t entry)
{
    Elf64_Ehdr ehdr{};
    std::memcpy(ehdr.e_ident, ELFMAG, SELFMAG);
    ehdr.e_ident[EI_CLASS] = ELFCLASS64;
    ehdr.e_type = ET_DYN;
    ehdr.e_entry = entry;
    ehdr.e_phoff = sizeof ehdr;
    ehdr.e_phentsize = sizeof(Elf64_Phdr);
    ehdr.e_phnum = 1;
    Elf64_Phdr load{};
    load.p_type = PT_LOAD;
    const int fd = open(memPath.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, &ehdr, sizeof ehdr, static_cast<off_t>(address)), ssize_t(sizeof ehdr));
    ASSERT_EQ(pwrite(fd, &load, sizeof load, static_cast<off_t>(address + sizeof ehdr)),
              ssize_t(sizeof load));
    close(fd);
}

// e_entry plus the load bias of an image file mapped at base, read from the file on disk.
inline uint64_t ExpectedEntry(const std::string& path, uint64_t base)
{
    std::ifstream file(path, std::ios::binary);
    Elf64_Ehdr ehdr{};
    file.read(reinterpret_cast<char*>(&ehdr), sizeof ehdr);
    uint64_t lowest = UINT64_MAX;
    for (int i = 0; i < ehdr.e_phnum; ++i) {
        Elf64_Phdr phdr{};
        file.seekg(static_cast<std::streamoff>(ehdr.e_phoff + i * sizeof phdr));
        file.read(reinterpret_cast<char*>(&phdr), sizeof phdr);
        if (phdr.p_type == PT_LOAD && phdr.p_vaddr < lowest) lowest = phdr.p_vaddr;
    }
    if (ehdr.e_type == ET_EXEC) return ehdr.e_entry;
    return ehdr.e_entry + base - (lowest & ~uint64_t(4095));
}
