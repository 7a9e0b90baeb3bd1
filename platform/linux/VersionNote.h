// The version note that our build writes into our own binaries (cmake/VersionNote.cmake): an
// ELF note owned by "Vantorel" that holds the file version and the file description, the
// Linux counterpart of a version resource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vlinux {

constexpr char kVersionNoteOwner[] = "Vantorel";
constexpr uint32_t kVersionNoteType = 1;

struct VersionNote {
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Release = 0;
    uint16_t Build = 0;
    std::string Description;
};

// Random access to the bytes of an ELF file. Read fails unless all of [offset, offset + size)
// lies inside the file.
class ElfBytes {
public:
    virtual ~ElfBytes() = default;
    virtual uint64_t Size() const = 0;
    virtual bool Read(uint64_t offset, void* buffer, size_t size) const = 0;
};

// The bytes of a buffer in memory (the fuzzer and the tests hand the reader one).
class MemoryElfBytes : public ElfBytes {
public:
    MemoryElfBytes(const void* data, size_t size)
        : data_(static_cast<const uint8_t*>(data)), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, void* buffer, size_t size) const override;

private:
    const uint8_t* data_;
    size_t size_;
};

// Finds our note in an ELF file (32- or 64-bit, either byte order), first through the note
// sections of the section headers, then through the PT_NOTE program headers. Every offset and
// size the file states is checked against the file's size before it is used.
bool FindVersionNote(const ElfBytes& elf, VersionNote& note);

// The same for a file on disk. False when it cannot be read, is no ELF file or has no note.
bool ReadVersionNote(const std::string& path, VersionNote& note);

// The note of the running program (/proc/self/exe).
bool ReadOwnVersionNote(VersionNote& note);

}  // namespace vlinux
