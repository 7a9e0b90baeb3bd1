// The version block: its layout as the callers read it (translation, file description, fixed
// file information), garbled and short copies, where the description comes from (our note,
// then a kernel module's modinfo, then the owning Debian package), and the live machine.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/linux/VersionInfoBlock.h"
#include "platform/linux/VersionInfoSource.h"

namespace {

// Exercises the Win32-style version calls from three sides: blocks built in memory from known
// content, the choice of a description for files in a made-up dpkg database, and the calls on real
// files of the running machine. BlockOf asks for a size and fills a buffer of that size;
// DescriptionOf then goes through the translation to the string the callers want. The garbled
// cases patch single fields of a good block, so their offsets follow the block's layout by hand.
// TempDpkg's folder has to exist before an index is made from it, and it is removed at the end of
// the test. The bash test takes its expected text from dpkg-query and is skipped where that prints
// nothing.
const std::string kModules = std::string(VT_FIXTURES) + "/kmod/lib/modules/6.0.0-vt";

// What the file helpers do with a block: the first translation names the string table.
std::string DescriptionOf(const void* block)
{
    void* value = nullptr;
    UINT size = 0;
    // The size check comes before the copy below, which reads four bytes. A missing or refused
    // entry ends as an empty string, which is what the garbled cases compare with.
    if (!VerQueryValueA(block, "\\VarFileInfo\\Translation", &value, &size) || size < 4) return "";
    WORD pair[2];
    std::memcpy(pair, value, sizeof pair);
    char key[64];
    // Language goes in the high half and code page in the low half: 0x0409 and 65001 (0xFDE9) give
    // the key \StringFileInfo\0409FDE9\FileDescription.
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%08X\\FileDescription",
                  unsigned(pair[0]) << 16 | pair[1]);
    if (!VerQueryValueA(block, key, &value, &size)) return "";
    // The text is read up to its NUL, so this depends on VerQueryValueA refusing a string that has
    // none.
    return static_cast<const char*>(value);
}

// Makes the two calls in the order a caller must: first the size, then the block into a buffer of
// that size. An empty vector means that no size was given.
std::vector<uint8_t> BlockOf(const char* path)
{
    // Starts at 1 so that the check for 0 below proves the call wrote to it.
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    EXPECT_EQ(handle, 0u);
    if (size == 0) return {};
    std::vector<uint8_t> block(size);
    EXPECT_TRUE(GetFileVersionInfoA(path, 0, size, block.data()));
    return block;
}

// The one sample with both a description and a version. The layout test and the garbled cases
// share it, so changing the text or the numbers here changes what they must expect.
vlinux::VersionInfoContent Versioned()
{
    vlinux::VersionInfoContent content;
    content.Description = "Process viewer";
    content.HasFileVersion = true;
    content.Major = 2;
    content.Minor = 3;
    content.Release = 6;
    content.Build = 347;
    return content;
}

// Looks up each kind of entry in a built block, then asks for keys that differ in one part. Lookup
// ignores case, but another code page (04B0 for FDE9) or another string name finds nothing.
TEST(VersionBlock, HoldsTheKeysTheCallersAskFor)
{
    const auto block = vlinux::BuildVersionBlock(Versioned());
    void* value = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &size));
    ASSERT_EQ(size, 4u);
    WORD pair[2];
    std::memcpy(pair, value, sizeof pair);
    EXPECT_EQ(pair[0], 0x0409);
    EXPECT_EQ(pair[1], 65001);

    ASSERT_TRUE(
        VerQueryValueA(block.data(), "\\StringFileInfo\\0409FDE9\\FileDescription", &value, &size));
    EXPECT_STREQ(static_cast<const char*>(value), "Process viewer");
    // The size of a string counts its NUL: sizeof the literal is 15 for 14 characters.
    EXPECT_EQ(size, sizeof("Process viewer"));
    EXPECT_TRUE(
        VerQueryValueA(block.data(), "\\stringfileinfo\\0409fde9\\filedescription", &value, &size));
    EXPECT_FALSE(
        VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\FileDescription", &value, &size));
    EXPECT_FALSE(
        VerQueryValueA(block.data(), "\\StringFileInfo\\0409FDE9\\CompanyName", &value, &size));

    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &size));
    ASSERT_EQ(size, sizeof(VS_FIXEDFILEINFO));
    VS_FIXEDFILEINFO fixed;
    // Copied out instead of cast, so the test needs no particular alignment of the value inside
    // the byte buffer.
    std::memcpy(&fixed, value, sizeof fixed);
    EXPECT_EQ(fixed.dwSignature, 0xFEEF04BDu);
    // Two 16-bit numbers share each 32-bit field, the more significant one on top: 2.3 is
    // 0x00020003 and 6.347 is 0x0006015B.
    EXPECT_EQ(fixed.dwFileVersionMS, 2u << 16 | 3u);
    EXPECT_EQ(fixed.dwFileVersionLS, 6u << 16 | 347u);

    // HasFileVersion is left unset here: the block must still carry its description, while the
    // root key must fail instead of returning a version of zeros.
    vlinux::VersionInfoContent plain;
    plain.Description = "GNU Bourne Again SHell";
    const auto noVersion = vlinux::BuildVersionBlock(plain);
    EXPECT_EQ(DescriptionOf(noVersion.data()), "GNU Bourne Again SHell");
    EXPECT_FALSE(VerQueryValueA(noVersion.data(), "\\", &value, &size));
}

// Each case overwrites one field of a good block and states what may still be found. Damage in the
// second entry must leave the translation, which comes before it, readable.
TEST(VersionBlock, GarbledBlocksAreNeverReadPast)
{
    const auto good = vlinux::BuildVersionBlock(Versioned());
    const size_t first = vlinux::kVersionBlockHeaderSize;  // the translation entry
    // An entry is two 4-byte sizes, the key and the value. The translation key has 24 characters
    // and a NUL, 25 bytes padded to 28, and its value takes 4. If the layout or the order of
    // entries changes, these sums must change too.
    const size_t second = first + 8 + 28 + 4;              // the description entry
    const size_t secondKey = second + 8;
    const size_t keyLength = std::strlen("\\StringFileInfo\\0409FDE9\\FileDescription") + 1;
    // Rounds up to a multiple of 4: the key is 41 bytes with its NUL, so the value starts 44 bytes
    // after the key.
    const size_t secondValue = secondKey + ((keyLength + 3) & ~size_t(3));
    const struct {
        const char* what;
        size_t offset;
        uint32_t value;
        size_t width;
        bool translationStillFound;
        const char* description;
    } cases[] = {
        {"wrong magic", 0, 'X', 1, false, ""},
        {"size below the header", 4, 11, 4, false, ""},
        {"size ends inside the first entry", 4, uint32_t(first + 10), 4, false, ""},
        {"size ends inside the description", 4, uint32_t(secondValue + 3), 4, true, ""},
        {"first key size past the end", first, 0x7FFFFFFF, 4, false, ""},
        {"first key size zero", first, 0, 4, false, ""},
        {"first value size past the end", first + 4, 0xFFFFFFFF, 4, false, ""},
        {"key without its NUL", secondKey + keyLength - 1, 'x', 1, true, ""},
        {"description without its NUL", secondValue + std::strlen("Process viewer"), 'x', 1, true,
         ""},
        {"more entries than there are", 8, 1000, 4, true, "Process viewer"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = good;
        // Copies the low bytes of the 32-bit value, as this machine stores them first; with a
        // width of 1 only the character itself is replaced.
        std::memcpy(&bytes[c.offset], &c.value, c.width);
        void* value = nullptr;
        UINT size = 0;
        EXPECT_EQ(VerQueryValueA(bytes.data(), "\\VarFileInfo\\Translation", &value, &size) == TRUE,
                  c.translationStillFound)
            << c.what;
        EXPECT_EQ(DescriptionOf(bytes.data()), c.description) << c.what;
        // A key that is not there makes the search go on as far as the block allows. With the
        // entry count raised to 1000 it must stop at the block's size, not at the count.
        EXPECT_FALSE(VerQueryValueA(bytes.data(), "\\NoSuchKey", &value, &size)) << c.what;
    }
    void* value = nullptr;
    // A null block or a null key is a plain failure, also when the caller passes no place for the
    // length.
    EXPECT_FALSE(VerQueryValueA(nullptr, "\\", &value, nullptr));
    EXPECT_FALSE(VerQueryValueA(good.data(), nullptr, &value, nullptr));
}

// A dpkg database in a temporary folder whose one package owns the given files and the
// folder's plain.so; the folder also holds a file nobody owns.
class TempDpkg {
public:
    explicit TempDpkg(const std::vector<std::string>& files)
    {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/vt-version-XXXXXX";
        dir_ = mkdtemp(pattern);
        mkdir((dir_ + "/info").c_str(), 0755);
        std::ofstream(dir_ + "/status") << "Package: owner\nStatus: install ok installed\n"
                                           "Architecture: all\nDescription: owning package\n";
        std::ofstream list(dir_ + "/info/owner.list");
        for (const auto& f : files) list << f << "\n";
        // The package lists absolute paths, so plain.so can be added only now that the folder's
        // name is known. The unowned file is left out of the list on purpose.
        list << dir_ << "/plain.so\n";
        std::ofstream(dir_ + "/plain.so") << "no ELF";
        std::ofstream(dir_ + "/unowned") << "no ELF";
    }
    ~TempDpkg()
    {
        // Files go first, because rmdir removes only empty directories; for the same reason info
        // goes before the folder that holds it. A file added in the constructor needs an entry
        // here as well.
        for (const char* f : {"/info/owner.list", "/status", "/plain.so", "/unowned"}) {
            remove((dir_ + f).c_str());
        }
        rmdir((dir_ + "/info").c_str());
        rmdir(dir_.c_str());
    }
    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
};

TEST(FileVersionSource, NoteBeforeModinfoBeforePackage)
{
    const std::string noted = kModules + "/kernel/drivers/misc/vtnoted.ko";
    const std::string demo = kModules + "/kernel/drivers/misc/vtdemo.ko";
    const std::string quiet = kModules + "/kernel/fs/vtquiet.ko";
    // The package owns all four modules, so any text other than "owning package" shows that a
    // source earlier in the order has won. Declared before the index, the folder also outlives it.
    const TempDpkg dpkg({noted, demo, quiet, kModules + "/kernel/drivers/misc/vtxz.ko.xz"});
    const vlinux::DpkgIndex index(dpkg.Dir());
    const vlinux::FileVersionSource source(index);
    const struct {
        std::string path;
        const char* description;  // nullptr: no block
        bool version;
        int error;
    } cases[] = {
        {noted, "Text of the note", true, 0},
        {demo, "Vantorel demo driver", false, 0},
        {quiet, "owning package", false, 0},
        {dpkg.Dir() + "/plain.so", "owning package", false, 0},
        {kModules + "/kernel/drivers/misc/vtxz.ko.xz", "Demo driver packed with xz", false, 0},
        {dpkg.Dir() + "/unowned", nullptr, false, ENODATA},
        {dpkg.Dir() + "/missing", nullptr, false, ENOENT},
        {"", nullptr, false, ENOENT},
    };
    for (const auto& c : cases) {
        vlinux::VersionInfoContent content;
        // Cleared for each case, so that an error left over from the previous one cannot pass for
        // this one's.
        errno = 0;
        const bool found = source.Describe(c.path, content);
        EXPECT_EQ(found, c.description != nullptr) << c.path;
        if (found) {
            EXPECT_EQ(content.Description, c.description) << c.path;
            EXPECT_EQ(content.HasFileVersion, c.version) << c.path;
        } else {
            EXPECT_EQ(errno, c.error) << c.path;
        }
    }
    // The table checks only whether there is a version; its four numbers are compared here.
    vlinux::VersionInfoContent content;
    ASSERT_TRUE(source.Describe(noted, content));
    EXPECT_EQ(content.Major, 2);
    EXPECT_EQ(content.Minor, 3);
    EXPECT_EQ(content.Release, 6);
    EXPECT_EQ(content.Build, 347);
}

TEST(FileVersionSource, KernelModuleNames)
{
    for (const char* yes : {"a.ko", "/x/a.ko.xz", "a.ko.zst", "a.ko.gz"}) {
        EXPECT_TRUE(vlinux::IsKernelModuleFileName(yes)) << yes;
    }
    // The near misses cover another extension, a name without the dot, a compression suffix that
    // is not accepted, a longer extension that merely starts with .ko, and an empty name.
    for (const char* no : {"a.so", "ko", "a.ko.bz2", "a.kox", ""}) {
        EXPECT_FALSE(vlinux::IsKernelModuleFileName(no)) << no;
    }
}

// Takes the whole path from the running test program's file to the block, and compares the version
// with the one the build passes in as VT_FILE_VERSION.
TEST(VersionInfoLive, OurOwnProgramCarriesItsVersion)
{
    const auto block = BlockOf("/proc/self/exe");
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(DescriptionOf(block.data()), "Vantorel Linux layer tests");
    void* value = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &size));
    VS_FIXEDFILEINFO fixed;
    std::memcpy(&fixed, value, sizeof fixed);
    char text[64];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", HIWORD(fixed.dwFileVersionMS),
                  LOWORD(fixed.dwFileVersionMS), HIWORD(fixed.dwFileVersionLS),
                  LOWORD(fixed.dwFileVersionLS));
    EXPECT_EQ(std::string(text), VT_FILE_VERSION);
}

TEST(VersionInfoLive, AShortBufferGetsAShortBlock)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA("/proc/self/exe", &handle);
    // Without this the size less one could fall below the header, and the shortened read would
    // test something else.
    ASSERT_GT(size, vlinux::kVersionBlockHeaderSize);
    // The fixed information is the last entry: a buffer one byte short loses it only.
    std::vector<uint8_t> shorter(size - 1);
    ASSERT_TRUE(GetFileVersionInfoA("/proc/self/exe", 0, size - 1, shorter.data()));
    void* value = nullptr;
    UINT length = 0;
    EXPECT_FALSE(VerQueryValueA(shorter.data(), "\\", &value, &length));
    EXPECT_EQ(DescriptionOf(shorter.data()), "Vantorel Linux layer tests");

    // One byte less than the header is the limit: no block at all can be given, so the call fails
    // instead of returning a shortened one.
    std::vector<uint8_t> tiny(vlinux::kVersionBlockHeaderSize - 1);
    EXPECT_FALSE(GetFileVersionInfoA("/proc/self/exe", 0, DWORD(tiny.size()), tiny.data()));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

TEST(VersionInfoLive, FilesWithoutABlock)
{
    char pattern[] = "/tmp/vt-unowned-XXXXXX";
    const int fd = mkstemp(pattern);
    ASSERT_GE(fd, 0);
    close(fd);
    const struct {
        const char* path;
        DWORD error;
    } cases[] = {
        {pattern, ENODATA},  // no package owns it
        {"/nonexistent/file", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        DWORD handle = 1;
        EXPECT_EQ(GetFileVersionInfoSizeA(c.path, &handle), 0u) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
        std::vector<uint8_t> buffer(64);
        // The read must fail by itself too, for a caller that did not ask for the size first.
        EXPECT_FALSE(GetFileVersionInfoA(c.path, 0, 64, buffer.data())) << c.path;
    }
    unlink(pattern);
}

// The bash package's short description as dpkg itself reports it.
std::string DpkgSummary(const char* package)
{
    const std::string command =
        std::string("dpkg-query -W -f='${binary:Summary}' ") + package + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return "";
    char line[512] = "";
    const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
    pclose(pipe);
    return read ? line : "";
}

TEST(VersionInfoLive, BashIsDescribedByItsPackage)
{
    const std::string expected = DpkgSummary("bash");
    if (expected.empty()) GTEST_SKIP() << "no bash package in this machine's dpkg database";
    // Where /bin is a link to /usr/bin both paths lead to one file, though a package's file list
    // may name only one of them; either path must find the package.
    for (const char* path : {"/bin/bash", "/usr/bin/bash"}) {
        const auto block = BlockOf(path);
        ASSERT_FALSE(block.empty()) << path;
        EXPECT_EQ(DescriptionOf(block.data()), expected) << path;
    }
}

}  // namespace
