#include "platform/linux/VersionNote.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/linux/UniqueFd.h"

namespace vlinux {

namespace {

// Limits that keep a hostile file from making us allocate much: a real section header table
// is a few kilobytes and a note section a few hundred bytes.
constexpr uint64_t kMaxTableBytes = 4u << 20;
constexpr uint64_t kMaxNoteBytes = 1u << 20;

constexpr uint32_t kSectionNote = 7;  // SHT_NOTE
constexpr uint32_t kSegmentNote = 4;  // PT_NOTE

// Reads the fields of one ELF file, whatever its class and byte order.
class ElfLayout {
public:
    // Both flags must be set from the header before other fields are read: Is64 decides field
    // widths and table offsets, BigEndian the byte order.
    bool Is64 = false;
    bool BigEndian = false;

    // Collects bytes from the most significant down, so the host's byte order does not matter:
    // bytes 34 12 in a little-endian file give 0x1234.
    uint64_t Get(const uint8_t* p, size_t width) const {
        uint64_t v = 0;
        for (size_t i = 0; i < width; ++i) {
            const uint8_t byte = BigEndian ? p[i] : p[width - 1 - i];
            v = (v << 8) | byte;
        }
        return v;
    }
    uint64_t Half(const uint8_t* p) const { return Get(p, 2); }
    uint64_t Word(const uint8_t* p) const { return Get(p, 4); }
    uint64_t Addr(const uint8_t* p) const { return Get(p, Is64 ? 8 : 4); }
};

// Written with a subtraction because offset + size could wrap for values taken from a file.
bool InsideFile(uint64_t offset, uint64_t size, uint64_t fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// alignment must not be zero. With alignment 4, 5 becomes 8 and 8 stays 8.
uint64_t AlignUp(uint64_t v, uint64_t alignment) {
    return (v + alignment - 1) / alignment * alignment;
}

// The descriptor is four 16-bit numbers in the file's byte order, followed by the description
// text. A size below 8 is refused before note is touched.
bool ParseDescriptor(const ElfLayout& elf, const uint8_t* desc, uint64_t size, VersionNote& note) {
    if (size < 8) return false;
    note.Major = static_cast<uint16_t>(elf.Half(desc));
    note.Minor = static_cast<uint16_t>(elf.Half(desc + 2));
    note.Release = static_cast<uint16_t>(elf.Half(desc + 4));
    note.Build = static_cast<uint16_t>(elf.Half(desc + 6));
    const char* text = reinterpret_cast<const char*>(desc + 8);
    const size_t room = static_cast<size_t>(size - 8);
    const void* nul = std::memchr(text, '\0', room);
    // The text ends at its first NUL, which drops padding, or at the end of the descriptor when
    // there is none.
    note.Description.assign(text, nul ? static_cast<const char*>(nul) - text : room);
    return true;
}

// Walks the notes of one note section or segment (already read into memory).
bool FindInNotes(const ElfLayout& elf, const std::vector<uint8_t>& notes, uint64_t alignment,
                 VersionNote& note) {
    const uint64_t size = notes.size();
    const uint8_t* base = notes.data();
    constexpr uint64_t ownerSize = sizeof(kVersionNoteOwner);
    uint64_t pos = 0;
    // pos never passes size, so the subtraction cannot wrap; 12 bytes are the three words of a
    // note header.
    while (size - pos >= 12) {
        const uint64_t nameSize = elf.Word(base + pos);
        const uint64_t descSize = elf.Word(base + pos + 4);
        const uint64_t type = elf.Word(base + pos + 8);
        const uint64_t namePos = pos + 12;
        const uint64_t descPos = namePos + AlignUp(nameSize, alignment);
        // Once this passes, both the name and the descriptor lie inside the buffer, which the
        // comparison and ParseDescriptor below rely on.
        if (descPos > size || descSize > size - descPos) return false;
        // The sizes must be equal, so a longer owner name with the same beginning does not match.
        // A matching note with too short a descriptor is passed over and the walk goes on.
        if (type == kVersionNoteType && nameSize == ownerSize &&
            std::memcmp(base + namePos, kVersionNoteOwner, ownerSize) == 0 &&
            ParseDescriptor(elf, base + descPos, descSize, note)) {
            return true;
        }
        const uint64_t next = descPos + AlignUp(descSize, alignment);
        // Each step must move forward and stay inside the buffer, so the loop ends.
        if (next <= pos || next > size) return false;
        pos = next;
    }
    return false;
}

bool ReadNotesAt(const ElfBytes& bytes, const ElfLayout& elf, uint64_t offset, uint64_t size,
                 uint64_t alignment, VersionNote& note) {
    // The size limit is applied before the buffer is allocated.
    if (size < 12 || size > kMaxNoteBytes || !InsideFile(offset, size, bytes.Size())) return false;
    std::vector<uint8_t> notes(static_cast<size_t>(size));
    if (!bytes.Read(offset, notes.data(), notes.size())) return false;
    // Notes are 4-aligned, except the 8-aligned ones of some 64-bit producers.
    return FindInNotes(elf, notes, alignment == 8 ? 8 : 4, note);
}

// Reads a table of count entries of entrySize bytes (at least minEntry) at offset.
bool ReadTable(const ElfBytes& bytes, uint64_t offset, uint64_t count, uint64_t entrySize,
               uint64_t minEntry, std::vector<uint8_t>& table) {
    // The minimum entry size is tested before the division, which would otherwise divide by zero
    // for an entry size of 0. The limit also keeps the product below from overflowing: with
    // 64-byte entries, at most 65536 are accepted.
    if (count == 0 || entrySize < minEntry || count > kMaxTableBytes / entrySize) return false;
    const uint64_t size = count * entrySize;
    if (!InsideFile(offset, size, bytes.Size())) return false;
    table.resize(static_cast<size_t>(size));
    return bytes.Read(offset, table.data(), table.size());
}

bool FindInSections(const ElfBytes& bytes, const ElfLayout& elf, const uint8_t* header,
                    VersionNote& note) {
    // These are e_shoff, e_shentsize and e_shnum, whose positions depend on the ELF class.
    const uint64_t offset = elf.Addr(header + (elf.Is64 ? 0x28 : 0x20));
    const uint64_t entrySize = elf.Half(header + (elf.Is64 ? 0x3A : 0x2E));
    uint64_t count = elf.Half(header + (elf.Is64 ? 0x3C : 0x30));
    const uint64_t minEntry = elf.Is64 ? 64 : 40;
    // No section table, as in a file stripped of its section headers; FindVersionNote then tries
    // the segments.
    if (offset == 0) return false;
    if (count == 0) {
        // Extended numbering: the count is the size field of section 0.
        std::vector<uint8_t> first;
        if (!ReadTable(bytes, offset, 1, entrySize, minEntry, first)) return false;
        count = elf.Addr(first.data() + (elf.Is64 ? 32 : 20));
    }
    std::vector<uint8_t> table;
    if (!ReadTable(bytes, offset, count, entrySize, minEntry, table)) return false;
    for (uint64_t i = 0; i < count; ++i) {
        // Steps by the file's own entry size, so entries larger than the known fields still line
        // up.
        const uint8_t* section = table.data() + i * entrySize;
        if (elf.Word(section + 4) != kSectionNote) continue;
        const uint64_t at = elf.Addr(section + (elf.Is64 ? 24 : 16));
        const uint64_t size = elf.Addr(section + (elf.Is64 ? 32 : 20));
        const uint64_t alignment = elf.Addr(section + (elf.Is64 ? 48 : 32));
        // A note section that is malformed or holds other notes does not end the search; the next
        // one is tried.
        if (ReadNotesAt(bytes, elf, at, size, alignment, note)) return true;
    }
    return false;
}

bool FindInSegments(const ElfBytes& bytes, const ElfLayout& elf, const uint8_t* header,
                    VersionNote& note) {
    // These are e_phoff, e_phentsize and e_phnum, the program header counterparts of the fields
    // used in FindInSections.
    const uint64_t offset = elf.Addr(header + (elf.Is64 ? 0x20 : 0x1C));
    const uint64_t entrySize = elf.Half(header + (elf.Is64 ? 0x36 : 0x2A));
    const uint64_t count = elf.Half(header + (elf.Is64 ? 0x38 : 0x2C));
    if (offset == 0) return false;
    std::vector<uint8_t> table;
    if (!ReadTable(bytes, offset, count, entrySize, elf.Is64 ? 56 : 32, table)) return false;
    for (uint64_t i = 0; i < count; ++i) {
        const uint8_t* segment = table.data() + i * entrySize;
        if (elf.Word(segment) != kSegmentNote) continue;
        const uint64_t at = elf.Addr(segment + (elf.Is64 ? 8 : 4));
        // The segment's size in the file, not its size in memory, since the bytes are read from
        // the file.
        const uint64_t size = elf.Addr(segment + (elf.Is64 ? 32 : 16));
        const uint64_t alignment = elf.Addr(segment + (elf.Is64 ? 48 : 28));
        if (ReadNotesAt(bytes, elf, at, size, alignment, note)) return true;
    }
    return false;
}

// A regular file read with pread; anything else (a FIFO, a device) has no note.
class FileElfBytes : public ElfBytes {
public:
    explicit FileElfBytes(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {
        struct stat st;
        if (fd_.Valid() && ::fstat(fd_.Get(), &st) == 0 && S_ISREG(st.st_mode)) {
            size_ = static_cast<uint64_t>(st.st_size);
            ok_ = true;
        }
    }

    bool Ok() const { return ok_; }
    uint64_t Size() const override { return size_; }
    bool Read(uint64_t offset, void* buffer, size_t size) const override {
        if (!ok_ || !InsideFile(offset, size, size_)) return false;
        auto* out = static_cast<uint8_t*>(buffer);
        while (size > 0) {
            const ssize_t got = ::pread(fd_.Get(), out, size, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;  // the file shrank under us
            out += got;
            offset += static_cast<uint64_t>(got);
            size -= static_cast<size_t>(got);
        }
        return true;
    }

private:
    UniqueFd fd_;
    uint64_t size_ = 0;
    bool ok_ = false;
};

}  // namespace

bool MemoryElfBytes::Read(uint64_t offset, void* buffer, size_t size) const {
    if (!InsideFile(offset, size, size_)) return false;
    if (size > 0) std::memcpy(buffer, data_ + offset, size);
    return true;
}

bool FindVersionNote(const ElfBytes& bytes, VersionNote& note) {
    uint8_t header[64];
    // 52 bytes are the whole 32-bit header. The 64 bytes of the 64-bit one are read only once the
    // class is known, so a tiny 32-bit file is not refused.
    if (!bytes.Read(0, header, 52)) return false;
    static const uint8_t kMagic[4] = {0x7f, 'E', 'L', 'F'};
    if (std::memcmp(header, kMagic, 4) != 0) return false;
    ElfLayout elf;
    if (header[4] == 1) {
        elf.Is64 = false;
    } else if (header[4] == 2) {
        elf.Is64 = true;
        if (!bytes.Read(0, header, 64)) return false;
    } else {
        return false;
    }
    // The byte order mark is a single byte, so it can be read before the order is known.
    if (header[5] == 1) {
        elf.BigEndian = false;
    } else if (header[5] == 2) {
        elf.BigEndian = true;
    } else {
        return false;
    }
    VersionNote found;
    // Segments are searched only when the sections gave no note.
    if (!FindInSections(bytes, elf, header, found) && !FindInSegments(bytes, elf, header, found)) {
        return false;
    }
    note = std::move(found);
    return true;
}

bool ReadVersionNote(const std::string& path, VersionNote& note) {
    FileElfBytes bytes(path);
    return bytes.Ok() && FindVersionNote(bytes, note);
}

bool ReadOwnVersionNote(VersionNote& note) { return ReadVersionNote("/proc/self/exe", note); }

}  // namespace vlinux
