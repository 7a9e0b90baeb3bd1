// The pure parsers of /proc texts: stat, status, maps, environ, cmdline, modules, kallsyms, and
// the ELF entry point.
#include <elf.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/linux/ElfEntry.h"
#include "platform/linux/KernelImages.h"
#include "platform/linux/ProcArgs.h"
#include "platform/linux/ProcMaps.h"
#include "platform/linux/ProcStat.h"

using namespace std::string_literals;

namespace {

// The start of a stat line as the kernel writes it; rest begins with field 3, the state letter.
std::string StatLine(const std::string& pid, const std::string& comm, const std::string& rest)
{
    return pid + " (" + comm + ") " + rest;
}

// Fields 3 to 22 with ppid 1 and start time 4242.
const std::string kStatRest = "S 1 100 100 0 -1 4194560 50 0 0 0 1 2 0 0 20 0 1 0 4242 1000 10";

// The command may itself hold blanks and parentheses, so only the last closing one ends it. For
// the command ") S 9 9" the line reads "5 () S 9 9) S 1 ...": stopping at the first would give
// parent 9 instead of 1. Lines that end before the start time, or whose pid or parent is no
// unsigned number, are refused.
TEST(ProcStat, ParsesTheFieldsAroundAnyCommand)
{
    const struct {
        std::string line;
        bool ok;
        uint32_t pid;
        std::string comm;
        uint32_t ppid;
        uint64_t start;
    } cases[] = {
        {StatLine("1", "init", kStatRest), true, 1, "init", 1, 4242},
        {StatLine("70123", "a (b) c", kStatRest), true, 70123, "a (b) c", 1, 4242},
        {StatLine("5", ") S 9 9", kStatRest), true, 5, ") S 9 9", 1, 4242},
        {StatLine("6", "", kStatRest), true, 6, "", 1, 4242},
        {StatLine("7", "x\xff\xfe", kStatRest), true, 7, "x\xff\xfe", 1, 4242},
        {"8 (cut) S 1 100", false, 0, "", 0, 0},
        {"9 no parentheses S 1", false, 0, "", 0, 0},
        {StatLine("x", "bad pid", kStatRest), false, 0, "", 0, 0},
        {StatLine("10", "ppid", "S -1 100 100 0 -1 1 1 1 1 1 1 1 1 1 1 1 1 1 4242"), false, 0, "",
         0, 0},
        {"", false, 0, "", 0, 0},
        {")(", false, 0, "", 0, 0},
    };
    for (const auto& c : cases) {
        vlinux::ProcStat stat;
        ASSERT_EQ(vlinux::ParseProcStat(c.line, stat), c.ok) << c.line;
        // After a refusal the record's content is not part of what is checked.
        if (!c.ok) continue;
        EXPECT_EQ(stat.Pid, c.pid) << c.line;
        EXPECT_EQ(stat.Command, c.comm) << c.line;
        EXPECT_EQ(stat.State, 'S') << c.line;
        EXPECT_EQ(stat.ParentPid, c.ppid) << c.line;
        EXPECT_EQ(stat.StartTime, c.start) << c.line;
    }
}

TEST(ProcStat, BootTimeIsTheBtimeLine)
{
    uint64_t boot = 0;
    EXPECT_TRUE(vlinux::ParseBootTime("cpu 1 2 3\nbtime 1700000000\nprocesses 5\n", boot));
    EXPECT_EQ(boot, 1700000000u);
    // Without a btime line there is no boot time, and the call says so instead of giving 0.
    EXPECT_FALSE(vlinux::ParseBootTime("cpu 1 2 3\n", boot));
}

TEST(ProcMaps, ParsesPathsAsTheKernelWritesThem)
{
    const std::string maps =
        "555555554000-555555556000 r--p 00000000 08:01 1234       /usr/bin/my tool\n"
        "555555556000-55555555a000 r-xp 00002000 08:01 1234       /usr/bin/my tool\n"
        "7f0000000000-7f0000001000 r-xp 00000000 08:01 99         /tmp/new\\012line.so\n"
        "7f0000002000-7f0000003000 r-xp 00000000 08:01 98         /tmp/gone.so (deleted)\n"
        "this line is garbled\n"
        "7f0000004000-7f0000003000 r-xp 00000000 08:01 97         /tmp/backwards.so\n"
        "7f0000005000-7f0000006000 rw-p 00000000 00:00 0 \n"
        "7ffff7fc1000-7ffff7fc3000 r-xp 00000000 00:00 0          [vdso]";
    const std::vector<vlinux::MapsEntry> entries = vlinux::ParseMaps(maps);
    // Eight lines give six entries: the garbled one and the one whose end lies below its start are
    // dropped. The anonymous mapping stays, with an empty path, and the last line counts although
    // no newline ends it.
    ASSERT_EQ(entries.size(), 6u);
    EXPECT_EQ(entries[0].Start, 0x555555554000u);
    EXPECT_EQ(entries[0].End, 0x555555556000u);
    EXPECT_TRUE(entries[0].Readable);
    EXPECT_FALSE(entries[0].Executable);
    EXPECT_EQ(entries[0].Path, "/usr/bin/my tool");
    EXPECT_TRUE(entries[1].Executable);
    // The offset is read as hexadecimal, the inode below as decimal.
    EXPECT_EQ(entries[1].Offset, 0x2000u);
    EXPECT_EQ(entries[1].Inode, 1234u);
    // The text holds a backslash and the digits 012, the kernel's way to write a newline in a
    // path. The " (deleted)" of the next entry is left as part of its path.
    EXPECT_EQ(entries[2].Path, "/tmp/new\nline.so");
    EXPECT_EQ(entries[3].Path, "/tmp/gone.so (deleted)");
    EXPECT_EQ(entries[4].Path, "");
    EXPECT_EQ(entries[5].Path, "[vdso]");
}

// An escape is a backslash and three octal digits worth at most 255. So \01 is too short, 8 in
// \089 is no octal digit and \777 would be 511: all three stay as they are. Of two backslashes
// before 012 the first is plain text and the second starts the escape.
TEST(ProcMaps, UnescapesOnlyThreeOctalDigits)
{
    const struct {
        const char* in;
        std::string out;
    } cases[] = {
        {"/a\\012b", "/a\nb"},  {"/a\\040b", "/a b"},    {"/a\\01", "/a\\01"},
        {"/a\\089", "/a\\089"}, {"/a\\\\012", "/a\\\n"}, {"/a\\777", "/a\\777"},
        {"\\", "\\"},           {"/x\\377", "/x\xff"},
    };
    for (const auto& c : cases) EXPECT_EQ(vlinux::UnescapeMapsPath(c.in), c.out) << c.in;
}

// Mappings of one path become one image, from the lowest start to the highest end: the three of
// libz.so give 0x1000 to 0x3800, though only one is executable. A path with no executable mapping
// gives no image, and neither does code without a path. The lines of app stand in reverse, so the
// base cannot simply be that of the first line.
TEST(ProcMaps, ImagesPutTheExecutableFirstThenAddressOrder)
{
    const std::string maps =
        "1000-2000 r--p 00000000 08:01 1 /lib/libz.so\n"
        "2000-3000 r-xp 00001000 08:01 1 /lib/libz.so\n"
        "3000-3800 rw-p 00002000 08:01 1 /lib/libz.so\n"
        "4000-5000 r--p 00000000 08:01 2 /usr/share/locale.bin\n"  // never executable
        "9000-a000 r-xp 00000000 08:01 3 /usr/bin/app\n"
        "8000-9000 r--p 00000000 08:01 3 /usr/bin/app\n"
        "b000-c000 r-xp 00000000 00:00 0 [vdso]\n"
        "c000-d000 r--p 00000000 00:00 0 [vvar]\n"
        "d000-e000 r-xp 00000000 00:00 0 \n"  // anonymous code (a JIT)
        "0500-0600 r-xp 00000000 08:01 4 /lib/ld.so\n";
    const auto images = vlinux::BuildModuleImages(vlinux::ParseMaps(maps), "/usr/bin/app");
    const struct {
        uint64_t base, end;
        const char* path;
        uint64_t inode;  // of the lowest mapping
    } expected[] = {
        {0x8000, 0xa000, "/usr/bin/app", 3},
        {0x0500, 0x0600, "/lib/ld.so", 4},
        {0x1000, 0x3800, "/lib/libz.so", 1},
        {0xb000, 0xc000, "[vdso]", 0},
    };
    // Stops before the loop would index expected past its end.
    ASSERT_EQ(images.size(), std::size(expected));
    for (size_t i = 0; i < images.size(); ++i) {
        EXPECT_EQ(images[i].Base, expected[i].base) << i;
        EXPECT_EQ(images[i].End, expected[i].end) << i;
        EXPECT_EQ(images[i].Path, expected[i].path) << i;
        EXPECT_EQ(images[i].Inode, expected[i].inode) << i;
        // The major number is in the upper 32 bits and the minor in the lower: 08:01 becomes 8 <<
        // 32 | 1. [vdso] has device 00:00 and so 0.
        EXPECT_EQ(images[i].Device, expected[i].inode ? (8ull << 32 | 1) : 0) << i;
    }
    // Without a known executable everything is in address order.
    const auto unordered = vlinux::BuildModuleImages(vlinux::ParseMaps(maps), "/nowhere");
    ASSERT_EQ(unordered.size(), 4u);
    EXPECT_EQ(unordered[0].Path, "/lib/ld.so");
    EXPECT_TRUE(vlinux::BuildModuleImages({}, "").empty());
    EXPECT_EQ(vlinux::BaseNameOf("/lib/x86_64/libc.so.6"), "libc.so.6");
    // The name is what follows the last slash, with blanks and the deleted mark kept; a text
    // without a slash is returned whole.
    EXPECT_EQ(vlinux::BaseNameOf("/tmp/a b.so (deleted)"), "a b.so (deleted)");
    EXPECT_EQ(vlinux::BaseNameOf("[vdso]"), "[vdso]");
}

// The images read straight from the text are those of its parsed lines, for every kind of
// line: escaped, deleted and blank-holding paths, garbled lines, an image whose mappings are
// apart, anonymous code, [vdso].
TEST(ProcMaps, ImagesFromTheTextAreThoseOfItsLines)
{
    // The name with a newline appears twice: escaped, which is one path, and raw, which breaks the
    // line in two and leaves a path /tmp/new that is never executable. \057 is an escaped slash,
    // so that path only begins with a slash once decoded.
    const std::string maps =
        "1000-2000 r--p 00000000 08:01 1 /lib/libz.so\n"
        "2000-3000 r-xp 00001000 08:01 1 /lib/libz.so\n"
        "3000-3800 r-xp 00000000 08:01 5 /tmp/new\\012line.so\n"
        "3800-3900 r--p 00000000 08:01 5 /tmp/new\nline.so\n"
        "4000-5000 r-xp 00000000 08:01 6 /usr/bin/my tool (deleted)\n"
        "garbled\n"
        "6000-5000 r-xp 00000000 08:01 7 /tmp/backwards.so\n"
        "7000-8000 rw-p 00003000 08:01 1 /lib/libz.so\n"
        "8000-9000 r-xp 00000000 00:00 0 \n"
        "9000-a000 r-xp 00000000 08:01 8 \\057lib/escaped-slash.so\n"
        "b000-c000 r-xp 00000000 00:00 0 [vdso]";
    // The executable decides which image comes first, so it is tried with a deleted path, a path
    // that matches only after decoding, none, and one that is not mapped.
    for (const char* exe : {"/usr/bin/my tool (deleted)", "/tmp/new\nline.so", "", "/nowhere"}) {
        const auto expected = vlinux::BuildModuleImages(vlinux::ParseMaps(maps), exe);
        const auto images = vlinux::ModuleImagesOfMaps(maps, exe);
        ASSERT_EQ(images.size(), expected.size()) << exe;
        for (size_t i = 0; i < images.size(); ++i) {
            EXPECT_EQ(images[i].Base, expected[i].Base) << exe << " " << i;
            EXPECT_EQ(images[i].End, expected[i].End) << exe << " " << i;
            EXPECT_EQ(images[i].Path, expected[i].Path) << exe << " " << i;
            EXPECT_EQ(images[i].Inode, expected[i].Inode) << exe << " " << i;
            EXPECT_EQ(images[i].Device, expected[i].Device) << exe << " " << i;
        }
    }
    // Guards against both ways being wrong alike: libz.so, the escaped newline name, my tool, the
    // escaped slash and [vdso]. The two separate stretches of libz.so count once.
    EXPECT_EQ(vlinux::ModuleImagesOfMaps(maps, "").size(), 5u);
}

TEST(ProcArgs, EnvironmentStringsAndCommandLines)
{
    // The s suffix keeps the null bytes inside the literals; a plain char pointer would end at the
    // first. An empty string ends the environment, so what follows two nulls in a row is ignored,
    // while bytes that are not valid UTF-8 pass unchanged.
    const struct {
        std::string bytes;
        std::vector<std::string> strings;
    } environments[] = {
        {"A=1\0B=2\0"s, {"A=1", "B=2"}},
        {"A=1\0B=cut"s, {"A=1", "B=cut"}},  // cut by the read limit: kept
        {"A=1\0\0C=after the end\0"s, {"A=1"}},
        {""s, {}},
        {"\xff\xfe=\x80\0"s, {"\xff\xfe=\x80"}},
    };
    for (const auto& c : environments) EXPECT_EQ(vlinux::SplitEnvironment(c.bytes), c.strings);

    // The sleep literal is split after its first null because an octal escape takes up to three
    // digits: written together, \0100 would be the character \010 followed by 0.
    const struct {
        std::string bytes;
        std::string line;
    } commandLines[] = {
        {"/bin/sleep\0"
         "100\0"s,
         "/bin/sleep 100"},
        {"a\0\0b\0"s, "a  b"},  // an empty argument
        {"nginx: worker process\0\0\0\0"s, "nginx: worker process"},
        {"cut at the lim"s, "cut at the lim"},
        {""s, ""},
    };
    // Nulls between arguments become blanks, so an empty argument shows as two in a row. Those at
    // the end are dropped, however many there are.
    for (const auto& c : commandLines) EXPECT_EQ(vlinux::JoinCommandLine(c.bytes), c.line);
}

TEST(KernelImages, ModulesInFileOrder)
{
    const std::string text =
        "vtdemo 16384 0 - Live 0xffffffffc0a00000 (OE)\n"
        "garbled line\n"
        "snd 131072 2 vtdemo, Live 0xffffffffc0900000\n"
        "hidden 8192 0 - Live 0x0000000000000000\n"
        "badsize x 0 - Live 0xffffffffc0800000\n";
    const auto modules = vlinux::ParseProcModules(text);
    // Five lines give three modules: the garbled line and the one whose size is no number are left
    // out. An address of zero is kept, since that is how the kernel hides addresses from readers
    // without the right to see them.
    ASSERT_EQ(modules.size(), 3u);
    EXPECT_EQ(modules[0].Name, "vtdemo");
    EXPECT_EQ(modules[0].Size, 16384u);
    EXPECT_EQ(modules[0].Address, 0xffffffffc0a00000u);
    // snd lies at a lower address than vtdemo but stays second: the order is the file's.
    EXPECT_EQ(modules[1].Name, "snd");
    EXPECT_EQ(modules[2].Address, 0u);
}

// The extent runs from _text to _end. A name in brackets marks a module's symbol; counted in,
// modfunc would stretch the end to 0xffffffffc0000000. Hidden addresses and unreadable text both
// give 0 for start and end.
TEST(KernelImages, KallsymsGivesTheKernelExtent)
{
    const struct {
        std::string text;
        uint64_t start, end;
    } cases[] = {
        {"ffffffff81000000 T _text\nffffffff81000010 T start\nffffffff83000000 B _end\n"
         "ffffffffc0000000 t modfunc\t[vtdemo]\n",
         0xffffffff81000000, 0xffffffff83000000},
        // No _end: the highest kernel symbol, never a module's.
        {"ffffffff81000000 T _text\nffffffff82000000 R last\nffffffffc0000000 t f\t[m]\n",
         0xffffffff81000000, 0xffffffff82000000},
        // Hidden addresses.
        {"0000000000000000 T _text\n0000000000000000 B _end\n", 0, 0},
        {"garbage\n\n", 0, 0},
    };
    for (const auto& c : cases) {
        const vlinux::KernelExtent extent = vlinux::ParseKallsyms(c.text);
        EXPECT_EQ(extent.Text, c.start) << c.text;
        EXPECT_EQ(extent.End, c.end) << c.text;
    }
}

// An ELF header with its program headers right after it.
std::vector<uint8_t> ElfImage(uint16_t type, uint64_t entry, std::vector<uint64_t> loadAddresses)
{
    Elf64_Ehdr ehdr{};
    std::memcpy(ehdr.e_ident, ELFMAG, SELFMAG);
    ehdr.e_ident[EI_CLASS] = ELFCLASS64;
    ehdr.e_type = type;
    ehdr.e_entry = entry;
    ehdr.e_phoff = sizeof ehdr;
    ehdr.e_phentsize = sizeof(Elf64_Phdr);
    // One more than the load addresses, for the note that comes first.
    ehdr.e_phnum = static_cast<uint16_t>(loadAddresses.size() + 1);
    // With two load addresses: 64 bytes of header and three program headers of 56 make 232.
    std::vector<uint8_t> bytes(sizeof ehdr + ehdr.e_phnum * sizeof(Elf64_Phdr));
    std::memcpy(bytes.data(), &ehdr, sizeof ehdr);
    Elf64_Phdr note{};
    note.p_type = PT_NOTE;  // not a load: never counts
    std::memcpy(bytes.data() + sizeof ehdr, &note, sizeof note);
    for (size_t i = 0; i < loadAddresses.size(); ++i) {
        Elf64_Phdr load{};
        load.p_type = PT_LOAD;
        load.p_vaddr = loadAddresses[i];
        // i + 1 steps over the note. The loads keep the order of the argument, which need not be
        // ascending.
        std::memcpy(bytes.data() + sizeof ehdr + (i + 1) * sizeof load, &load, sizeof load);
    }
    return bytes;
}

// A shared object's entry is moved by the base minus its lowest load address, rounded down to a
// page. With 0x400123 that is 0x400000, so 0x401040 becomes 0x7f0000001040. In {0x2000, 0} the
// lowest is the second. ET_EXEC addresses are already final, and an entry of 0 stays 0 instead of
// turning into the base.
TEST(ElfEntry, AddsTheLoadBiasOfSharedObjects)
{
    const struct {
        std::vector<uint8_t> image;
        uint64_t base;
        bool ok;
        uint64_t entry;
    } cases[] = {
        {ElfImage(ET_DYN, 0x1040, {0x2000, 0}), 0x555555554000, true, 0x555555555040},
        {ElfImage(ET_DYN, 0x401040, {0x400000}), 0x7f0000000000, true, 0x7f0000001040},
        {ElfImage(ET_DYN, 0x401040, {0x400123}), 0x7f0000000000, true, 0x7f0000001040},
        {ElfImage(ET_EXEC, 0x401040, {0x400000}), 0x400000, true, 0x401040},
        {ElfImage(ET_DYN, 0, {0}), 0x7f0000000000, true, 0},  // no entry point
        {ElfImage(ET_DYN, 0x1040, {}), 0x7f0000000000, false, 0},
        {ElfImage(ET_REL, 0x1040, {0}), 0x7f0000000000, false, 0},
        {std::vector<uint8_t>(64, 0), 0x1000, false, 0},
        {std::vector<uint8_t>(10, 0x7f), 0x1000, false, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        // A value no case expects, so a success that leaves entry unwritten shows, even where the
        // right answer is 0.
        uint64_t entry = 0xdead;
        const auto& c = cases[i];
        ASSERT_EQ(vlinux::ElfEntryPoint(c.image.data(), c.image.size(), c.base, 4096, entry), c.ok)
            << i;
        if (c.ok) {
            EXPECT_EQ(entry, c.entry) << i;
        }
    }
    // Program headers that lie past the bytes read are refused, not read.
    std::vector<uint8_t> cut = ElfImage(ET_DYN, 0x1040, {0});
    // The header is whole and announces two program headers, which would end at byte 176, but only
    // 74 bytes are left.
    cut.resize(sizeof(Elf64_Ehdr) + 10);
    uint64_t entry = 0;
    EXPECT_FALSE(vlinux::ElfEntryPoint(cut.data(), cut.size(), 0x1000, 4096, entry));
}

}  // namespace
