// The version note reader: this test program's own note (the build writes it), ELF files
// assembled here in both classes and byte orders, and truncated or garbled ones.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/linux/VersionNote.h"

namespace {

// Writes ELF fields in either byte order.
struct Writer {
    bool big;
    // Refers to the caller's vector, which may also be resized or appended to directly between
    // calls to Put.
    std::vector<uint8_t>& out;
    // Stores the low width bytes of v at the given offset. For 0x0102 with width 2, little-endian
    // gives 02 01 and big-endian 01 02. The width may be at most 8, or the shift would exceed the
    // value.
    void Put(size_t at, uint64_t v, size_t width)
    {
        // Grows the vector with zeros when a field lies past its end; it never shrinks it.
        if (out.size() < at + width) out.resize(at + width, 0);
        for (size_t i = 0; i < width; ++i) {
            const uint8_t byte = static_cast<uint8_t>(v >> (8 * i));
            out[big ? at + width - 1 - i : at + i] = byte;
        }
    }
};

// Builds one ELF note: three 4-byte fields, the owner's name padded to 4, then the version
// numbers, the text and its NUL. "Vantorel" takes 9 bytes padded to 12, so its descriptor starts
// at 24; four numbers and "text" make 13 bytes, and the note is padded from 37 to 40.
std::vector<uint8_t> Note(bool big, const char* owner, uint32_t type,
                          const std::vector<uint16_t>& version, const std::string& text)
{
    std::vector<uint8_t> note;
    Writer w{big, note};
    const std::string name = std::string(owner) + '\0';
    const size_t namePadded = (name.size() + 3) & ~size_t(3);
    // The size leaves out the padding at the end, as the ELF format asks; only the next note's
    // start is rounded up.
    const size_t descSize = version.size() * 2 + text.size() + 1;
    w.Put(0, name.size(), 4);
    w.Put(4, descSize, 4);
    w.Put(8, type, 4);
    note.resize(12 + namePadded, 0);
    std::copy(name.begin(), name.end(), note.begin() + 12);
    // Put extends the vector exactly to the end of the last number, which is why the text can
    // simply be appended after this loop.
    for (size_t i = 0; i < version.size(); ++i) w.Put(12 + namePadded + 2 * i, version[i], 2);
    note.insert(note.end(), text.begin(), text.end());
    note.push_back(0);
    note.resize((note.size() + 3) & ~size_t(3), 0);
    return note;
}

// A minimal ELF file: header, the notes, then a section header table (null + one SHT_NOTE)
// and a program header table (one PT_NOTE), either of which can be left out.
struct ElfLayout {
    // The defaults describe a 64-bit little-endian file with a section table only, the form that
    // the tests for garbled input start from.
    bool is64 = true;
    bool big = false;
    bool sections = true;
    bool segments = false;
};

// File offsets that MakeElf reports, so that a test can patch or cut at a known place. A table
// that was left out still gets the offset where it would have started.
struct Offsets {
    size_t notes, sectionTable, segmentTable;
};

std::vector<uint8_t> MakeElf(const ElfLayout& l, const std::vector<uint8_t>& notes,
                             Offsets* where = nullptr)
{
    std::vector<uint8_t> elf;
    Writer w{l.big, elf};
    const size_t header = l.is64 ? 64 : 52;
    const size_t shent = l.is64 ? 64 : 40;
    const size_t phent = l.is64 ? 56 : 32;
    const size_t addr = l.is64 ? 8 : 4;
    // The same for both classes: the 32-bit header ends at 52, and the 12 bytes after it stay
    // zero.
    const size_t notesAt = 64;
    // Rounded up to 8. With a 40-byte note the section table starts at 104, its two 64-byte
    // entries end at 232, and the program header table would follow there.
    const size_t shAt = (notesAt + notes.size() + 7) & ~size_t(7);
    const size_t phAt = shAt + (l.sections ? 2 * shent : 0);
    // Sets the final size before any field is written, so the rest stays zero and each Put below
    // lands inside the file.
    elf.assign(phAt + (l.segments ? phent : 0), 0);
    const uint8_t ident[] = {0x7f, 'E', 'L', 'F', uint8_t(l.is64 ? 2 : 1), uint8_t(l.big ? 2 : 1),
                             1};
    std::copy(std::begin(ident), std::end(ident), elf.begin());
    w.Put(16, 2, 2);  // ET_EXEC
    w.Put(18, l.is64 ? 62 : 3, 2);
    w.Put(20, 1, 4);
    // The two classes differ in field offsets as well as in widths, hence the pairs of offsets.
    // The program header gets its type, file offset, file size and alignment; the other fields
    // stay zero.
    if (l.segments) {
        w.Put(l.is64 ? 0x20 : 0x1C, phAt, addr);
        w.Put(l.is64 ? 0x36 : 0x2A, phent, 2);
        w.Put(l.is64 ? 0x38 : 0x2C, 1, 2);
        w.Put(phAt, 4, 4);  // PT_NOTE
        w.Put(phAt + (l.is64 ? 8 : 4), notesAt, addr);
        w.Put(phAt + (l.is64 ? 32 : 16), notes.size(), addr);
        w.Put(phAt + (l.is64 ? 48 : 28), 4, addr);
    }
    if (l.sections) {
        w.Put(l.is64 ? 0x28 : 0x20, shAt, addr);
        w.Put(l.is64 ? 0x3A : 0x2E, shent, 2);
        w.Put(l.is64 ? 0x3C : 0x30, 2, 2);
        // Entry 0 stays all zero as the null section, so the note's header is the second entry.
        const size_t s = shAt + shent;
        w.Put(s + 4, 7, 4);  // SHT_NOTE
        w.Put(s + (l.is64 ? 24 : 16), notesAt, addr);
        w.Put(s + (l.is64 ? 32 : 20), notes.size(), addr);
        w.Put(s + (l.is64 ? 48 : 32), 4, addr);
    }
    w.Put(l.is64 ? 0x34 : 0x28, header, 2);
    std::copy(notes.begin(), notes.end(), elf.begin() + notesAt);
    if (where) *where = {notesAt, shAt, phAt};
    return elf;
}

// Runs the reader over bytes in memory, so that damaged files never have to be written to disk.
bool Find(const std::vector<uint8_t>& bytes, vlinux::VersionNote& note)
{
    const vlinux::MemoryElfBytes elf(bytes.data(), bytes.size());
    return vlinux::FindVersionNote(elf, note);
}

TEST(VersionNote, OurBuildWritesItIntoThisProgram)
{
    vlinux::VersionNote note;
    ASSERT_TRUE(vlinux::ReadOwnVersionNote(note));
    char expected[64];
    std::snprintf(expected, sizeof expected, "%u.%u.%u.%u", note.Major, note.Minor, note.Release,
                  note.Build);
    EXPECT_EQ(std::string(expected), VT_FILE_VERSION);
    EXPECT_EQ(note.Description, "Vantorel Linux layer tests");
}

// The first four layouts pair both classes with both byte orders using sections alone, the next
// two have only a program header, and the last has both tables.
TEST(VersionNote, EveryClassByteOrderAndTable)
{
    const ElfLayout layouts[] = {
        {true, false, true, false}, {true, true, true, false},  {false, false, true, false},
        {false, true, true, false}, {true, false, false, true}, {false, true, false, true},
        {true, false, true, true},
    };
    for (const ElfLayout& l : layouts) {
        SCOPED_TRACE(testing::Message() << "64-bit " << l.is64 << " big " << l.big << " sections "
                                        << l.sections << " segments " << l.segments);
        // A foreign note first: the reader must walk past it.
        std::vector<uint8_t> notes = Note(l.big, "GNU", 1, {0, 0}, "abc");
        const auto ours = Note(l.big, "Vantorel", 1, {2, 3, 6, 347}, "Process viewer");
        notes.insert(notes.end(), ours.begin(), ours.end());
        vlinux::VersionNote note;
        ASSERT_TRUE(Find(MakeElf(l, notes), note));
        EXPECT_EQ(note.Major, 2);
        EXPECT_EQ(note.Minor, 3);
        EXPECT_EQ(note.Release, 6);
        EXPECT_EQ(note.Build, 347);
        EXPECT_EQ(note.Description, "Process viewer");
    }
}

TEST(VersionNote, OtherNotesAreNotOurs)
{
    // Each case breaks one condition: the owner, the type, an owner one letter short, and a
    // descriptor with too few bytes for four numbers.
    const struct {
        const char* owner;
        uint32_t type;
        std::vector<uint16_t> version;
    } cases[] = {
        {"GNU", 1, {1, 2, 3, 4}},
        {"Vantorel", 2, {1, 2, 3, 4}},
        {"Vantore", 1, {1, 2, 3, 4}},
        {"Vantorel", 1, {1, 2}},  // descriptor too short for the version (with its text: 7 bytes)
    };
    for (const auto& c : cases) {
        vlinux::VersionNote note;
        const auto notes =
            Note(false, c.owner, c.type, c.version, c.version.size() == 4 ? "x" : "ab");
        EXPECT_FALSE(Find(MakeElf(ElfLayout(), notes), note)) << c.owner << " " << c.type;
    }
}

TEST(VersionNote, GarbledTablesAndNotesAreRefused)
{
    const auto notes = Note(false, "Vantorel", 1, {1, 2, 3, 4}, "text");
    Offsets at{};
    const auto good = MakeElf(ElfLayout(), notes, &at);
    const size_t note = at.sectionTable + 64;  // the SHT_NOTE section header
    const struct {
        const char* what;
        size_t offset;
        uint64_t value;
        size_t width;
    } cases[] = {
        {"section table past the end", 0x28, good.size() - 64, 8},
        {"section table offset overflows", 0x28, ~uint64_t(0) - 16, 8},
        {"section entries too small", 0x3A, 16, 2},
        {"many sections", 0x3C, 0xFFFF, 2},
        {"note offset past the end", note + 24, good.size(), 8},
        {"note size past the end", note + 32, good.size(), 8},
        {"note offset overflows", note + 24, ~uint64_t(0), 8},
        {"huge owner size", at.notes, 0xFFFFFFF0u, 4},
        {"huge descriptor size", at.notes + 4, 0xFFFFFFF0u, 4},
        {"descriptor past the section", at.notes + 4, notes.size(), 4},
        {"not ELF", 0, 0, 1},
        {"unknown class", 4, 9, 1},
        {"unknown byte order", 5, 0, 1},
    };
    vlinux::VersionNote note0;
    // The untouched file must be found first; otherwise the refusals below would prove nothing.
    ASSERT_TRUE(Find(good, note0));
    for (const auto& c : cases) {
        auto bytes = good;
        Writer{false, bytes}.Put(c.offset, c.value, c.width);
        // Keeps the original length should a write have grown the vector; the writes listed here
        // all stay inside it.
        bytes.resize(good.size());
        vlinux::VersionNote found;
        EXPECT_FALSE(Find(bytes, found)) << c.what;
    }
}

TEST(VersionNote, ExtendedSectionCountIsBounded)
{
    const auto notes = Note(false, "Vantorel", 1, {1, 2, 3, 4}, "text");
    Offsets at{};
    auto bytes = MakeElf(ElfLayout(), notes, &at);
    Writer w{false, bytes};
    w.Put(0x3C, 0, 2);  // the count lives in section 0's size
    vlinux::VersionNote note;
    // Offset 32 is the size field of the null section. A count of 2 matches the real table, while
    // the largest 64-bit count would overflow when multiplied by the entry size.
    w.Put(at.sectionTable + 32, 2, 8);
    EXPECT_TRUE(Find(bytes, note));
    w.Put(at.sectionTable + 32, ~uint64_t(0), 8);
    EXPECT_FALSE(Find(bytes, note));
}

TEST(VersionNote, TruncatedFiles)
{
    std::ifstream in("/proc/self/exe", std::ios::binary);
    const std::vector<uint8_t> exe((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
    ASSERT_GT(exe.size(), 4096u);
    vlinux::VersionNote full;
    ASSERT_TRUE(Find(exe, full));
    // Cut inside the ELF header: nothing.
    for (size_t size : {size_t(0), size_t(3), size_t(51), size_t(63)}) {
        vlinux::VersionNote note;
        EXPECT_FALSE(Find(std::vector<uint8_t>(exe.begin(), exe.begin() + size), note)) << size;
    }
    // Cut through the section header table at the end: the PT_NOTE segment near the start
    // still holds the note.
    vlinux::VersionNote note;
    ASSERT_TRUE(Find(std::vector<uint8_t>(exe.begin(), exe.end() - 1), note));
    EXPECT_EQ(note.Description, full.Description);
    EXPECT_EQ(note.Build, full.Build);
    // Here the notes come first, then the section table, then the program header table: a cut
    // before the section table's end loses both tables, a later one only the second.
    Offsets at{};
    const auto cut = MakeElf(ElfLayout{true, false, true, true},
                             Note(false, "Vantorel", 1, {1, 2, 3, 4}, "t"), &at);
    // The note is 36 bytes here, so the section table runs from 104 to 232 and the file ends at
    // 288. Lengths from 232 on must succeed although the header still points to a program header
    // table that is cut off.
    const size_t sectionsEnd = at.sectionTable + 2 * 64;
    for (size_t size = 64; size < cut.size(); ++size) {
        EXPECT_EQ(Find(std::vector<uint8_t>(cut.begin(), cut.begin() + size), note),
                  size >= sectionsEnd)
            << size;
    }
}

TEST(VersionNote, FilesThatAreNoElf)
{
    vlinux::VersionNote note;
    // A missing file, a directory, a device that ends at once and a text file: each must give a
    // plain false.
    for (const char* path : {"/nonexistent/file", "/", "/dev/null", "/proc/self/status"}) {
        EXPECT_FALSE(vlinux::ReadVersionNote(path, note)) << path;
    }
}

}  // namespace
