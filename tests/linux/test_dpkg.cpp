// dpkg's database: the status and list parsers, and the path -> short description index over
// the fixture database in fixtures/dpkg.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/DpkgIndex.h"
#include "platform/linux/DpkgParse.h"

namespace {

// Tests of the dpkg database reader, from single strings up to whole databases on disk. The parser
// tests feed text to a callback and compare what it was given. The index tests build a DpkgIndex
// over a folder and ask for the description of a path, where a miss must leave the caller's string
// alone. The DpkgCache tests make a small database per test and change its list in place, so that
// an answer shows whether it came from the lists or from the cache file.
const std::string kFixture = std::string(VT_FIXTURES) + "/dpkg";

struct Seen {
    std::string Name, Architecture, MultiArch, ShortDescription;
    bool FilesInstalled;
};

// Runs the parser and copies the fields of each reported package into strings of its own, so the
// result stays valid after the callback returns and after the caller's temporary text is gone.
std::vector<Seen> ParseStatus(const std::string& text)
{
    std::vector<Seen> seen;
    vlinux::ParseDpkgStatus(text, [&](const vlinux::DpkgPackage& p) {
        seen.push_back({std::string(p.Name), std::string(p.Architecture), std::string(p.MultiArch),
                        std::string(p.ShortDescription), p.FilesInstalled});
    });
    return seen;
}

TEST(DpkgStatusParser, ReadsTheFieldsOfEachStanza)
{
    // Four stanzas go in and three packages come out, since the one without a Package field is
    // dropped. The text also covers an indented continuation line that looks like a field, a
    // double blank line that must not yield an empty package, lower-case keys with CRLF ends,
    // blanks around a value, a line without a colon, and a last stanza ended by the end of the
    // text instead of a newline.
    const std::vector<Seen> seen = ParseStatus(
        "Package: bash\nStatus: install ok installed\nArchitecture: amd64\nMulti-Arch: foreign\n"
        "Description: GNU Bourne Again SHell\n Description: not a field\n .\n"
        "\n\n"
        "package: lower\r\nstatus: deinstall ok config-files\r\ndescription:  spaced out \r\n"
        "\n"
        "Description: no package name\n"
        "\n"
        "garbled line\nPackage: last\nStatus: install ok triggers-pending");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Name, "bash");
    EXPECT_EQ(seen[0].Architecture, "amd64");
    EXPECT_EQ(seen[0].MultiArch, "foreign");
    // The continuation line " Description: not a field" begins with a blank, so it neither
    // replaces this value nor adds to it.
    EXPECT_EQ(seen[0].ShortDescription, "GNU Bourne Again SHell");
    EXPECT_TRUE(seen[0].FilesInstalled);
    EXPECT_EQ(seen[1].Name, "lower");
    EXPECT_EQ(seen[1].ShortDescription, "spaced out");
    EXPECT_FALSE(seen[1].FilesInstalled);
    EXPECT_EQ(seen[2].Name, "last");
    EXPECT_TRUE(seen[2].FilesInstalled);
    // A stanza without a Description is still reported, with an empty text.
    EXPECT_EQ(seen[2].ShortDescription, "");
}

// The last word of the status decides: "hold ok installed" counts like "install ok installed",
// while half-installed, config-files, not-installed and an empty status mean that the files are
// not there.
TEST(DpkgStatusParser, StatesWithFilesOnDisk)
{
    const struct {
        const char* status;
        bool files;
    } cases[] = {
        {"install ok installed", true},        {"hold ok installed", true},
        {"install ok unpacked", true},         {"install ok half-configured", true},
        {"install ok triggers-awaited", true}, {"install ok triggers-pending", true},
        {"install ok half-installed", false},  {"deinstall ok config-files", false},
        {"purge ok not-installed", false},     {"", false},
    };
    for (const auto& c : cases) {
        // One stanza per state, so a wrong answer can be traced to its status text, which each
        // check prints.
        const auto seen = ParseStatus(std::string("Package: p\nStatus: ") + c.status + "\n");
        ASSERT_EQ(seen.size(), 1u) << c.status;
        EXPECT_EQ(seen[0].FilesInstalled, c.files) << c.status;
    }
}

// Only the newline separates paths. The blank at the end of "with blank " belongs to the name and
// must survive, the empty line gives no path, and the last path counts although no newline follows
// it.
TEST(DpkgListParser, OnePathPerNonEmptyLine)
{
    std::vector<std::string> paths;
    vlinux::ParseDpkgList("/.\n/bin/bash\n\n/usr/share/doc/with blank \n/no/final/newline",
                          [&](std::string_view p) { paths.emplace_back(p); });
    EXPECT_EQ(paths, (std::vector<std::string>{"/.", "/bin/bash", "/usr/share/doc/with blank ",
                                               "/no/final/newline"}));
    paths.clear();
    vlinux::ParseDpkgList("", [&](std::string_view p) { paths.emplace_back(p); });
    EXPECT_TRUE(paths.empty());
}

// The twin is the same path with /usr added or taken away, and an empty result means that there is
// none. The folder name must match as a whole component: "/bin" and "/bin/bash" have twins,
// "/binary/x" and "/libexec/x" have none, and neither has the relative "bin/x".
TEST(MergedUsrTwin, BothDirections)
{
    const struct {
        const char* path;
        const char* twin;
    } cases[] = {
        {"/bin/bash", "/usr/bin/bash"},
        {"/usr/bin/bash", "/bin/bash"},
        {"/sbin/init", "/usr/sbin/init"},
        {"/usr/sbin/init", "/sbin/init"},
        {"/lib/x86_64-linux-gnu/libc.so.6", "/usr/lib/x86_64-linux-gnu/libc.so.6"},
        {"/usr/lib/x86_64-linux-gnu/libc.so.6", "/lib/x86_64-linux-gnu/libc.so.6"},
        {"/lib64/ld-linux-x86-64.so.2", "/usr/lib64/ld-linux-x86-64.so.2"},
        {"/usr/lib64/ld-linux-x86-64.so.2", "/lib64/ld-linux-x86-64.so.2"},
        {"/bin", "/usr/bin"},
        {"/binary/x", ""},
        {"/usr/binary/x", ""},
        {"/libexec/x", ""},
        {"/usr/share/doc", ""},
        {"/etc/passwd", ""},
        {"", ""},
        {"bin/x", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(vlinux::MergedUsrTwin(c.path), c.twin) << c.path;
}

TEST(DpkgIndex, DescribesTheFilesOfPackagesThatAreInstalled)
{
    const vlinux::DpkgIndex index(kFixture);
    const struct {
        const char* path;
        const char* description;  // nullptr: no package owns it
    } cases[] = {
        {"/bin/bash", "GNU Bourne Again SHell"},
        {"/usr/bin/bash", "GNU Bourne Again SHell"},  // merged-/usr twin
        {"/usr/lib/x86_64-linux-gnu/libvt.so.1", "shared library of the fixture"},  // pkg:arch.list
        {"/lib/x86_64-linux-gnu/libvt.so.1", "shared library of the fixture"},
        {"/lib/x86_64-linux-gnu/libvtold.so.1", "library whose list predates multi-arch"},
        {"/usr/bin/halfway", "unpacked but not configured"},
        {"/usr/share/doc/a file with blanks ", "unpacked but not configured"},
        {"/usr/share/doc/bash", "GNU Bourne Again SHell"},  // the first owner wins
        {"/usr/bin/dirowner", "second owner of a shared folder"},
        {"/usr/bin/oldtool", nullptr},  // only its config is left
        {"/usr/bin/nolist", nullptr},
        {"/usr/bin/unknown", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // The starting value makes a miss visible: Describe must return false and also leave the
        // caller's string as it was.
        std::string description = "unchanged";
        const bool found = index.Describe(c.path, description);
        EXPECT_EQ(found, c.description != nullptr) << c.path;
        EXPECT_EQ(description, c.description ? c.description : "unchanged") << c.path;
    }
}

// The list names only the real file, while the question is asked with a symbolic link to it. The
// link's own path is not in the index, so the answer can only come from resolving the link first.
TEST(DpkgIndex, FindsAFileByItsResolvedPath)
{
    char pattern[] = "/tmp/vt-dpkg-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string real = dir + "/libreal.so.2";
    const std::string link = dir + "/libreal.so";
    std::ofstream(real) << "x";
    ASSERT_EQ(symlink(real.c_str(), link.c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/info").c_str(), 0755), 0);
    std::ofstream(dir + "/status") << "Package: real\nStatus: install ok installed\n"
                                      "Description: the real one\n";
    std::ofstream(dir + "/info/real.list") << real << "\n";

    const vlinux::DpkgIndex index(dir);
    std::string description;
    EXPECT_TRUE(index.Describe(link, description));
    EXPECT_EQ(description, "the real one");
    // The list has one line, and looking up the link has not added a second path.
    EXPECT_EQ(index.PathCount(), 1u);

    // The list file goes before its folder, because remove deletes a folder only when it is empty.
    // For the link it deletes the link itself and not its target.
    for (const char* name :
         {"/info/real.list", "/info", "/status", "/libreal.so", "/libreal.so.2"}) {
        remove((dir + name).c_str());
    }
    rmdir(dir.c_str());
}

// A folder that does not exist gives an empty index, not an exception or a failed construction.
TEST(DpkgIndex, MissingDatabaseDescribesNothing)
{
    const vlinux::DpkgIndex index("/nonexistent/dpkg");
    std::string description;
    EXPECT_FALSE(index.Describe("/bin/bash", description));
    EXPECT_EQ(index.PathCount(), 0u);
}

// A database of one package in a folder of its own, with a cache file beside it.
class DpkgCache : public ::testing::Test {
protected:
    // Only the database is made here. The folders above the cache file do not exist yet, so the
    // index has to create them when it first writes the cache.
    void SetUp() override
    {
        char pattern[] = "/tmp/vt-dpkg-cache-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        ASSERT_EQ(mkdir((dir_ + "/info").c_str(), 0755), 0);
        WriteStatus("the tool");
        Write(dir_ + "/info/tool.list", "/usr\n/usr/bin\n/usr/bin/tool\n");
        cache_ = dir_ + "/home/.cache/vantorel/dpkg-owners";
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    // Truncates and rewrites an existing file in place, so its inode and its folder's entries stay
    // the same. The temporary stream is closed at the end of the statement, so the bytes are in
    // the file before the next step reads it.
    static void Write(const std::string& path, const std::string& text)
    {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }
    // dpkg replaces its status file by renaming a new one over it.
    void WriteStatus(const std::string& description)
    {
        Write(dir_ + "/status-new",
              "Package: tool\nStatus: install ok installed\nDescription: " + description + "\n");
        // The new file exists while the old one is still there, so the two have different inode
        // numbers.
        ASSERT_EQ(rename((dir_ + "/status-new").c_str(), (dir_ + "/status").c_str()), 0);
    }
    // Builds a new index for each question, as a new run of the program would, so whatever carries
    // over between two calls has gone through the files on disk. A path without an owner gives
    // "-".
    std::string Describe(const std::string& path) const
    {
        const vlinux::DpkgIndex index(dir_, cache_);
        std::string description;
        return index.Describe(path, description) ? description : "-";
    }

    std::string dir_, cache_;
};

TEST_F(DpkgCache, IsUsedWhileTheDatabaseStaysTheSame)
{
    EXPECT_EQ(Describe("/usr/bin/tool"), "the tool");
    struct stat st;
    ASSERT_EQ(stat(cache_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A list rewritten in place changes neither the status file nor the info folder: the
    // next run answers from the cache, which still has the old list.
    Write(dir_ + "/info/tool.list", "/usr/bin/other\n");
    EXPECT_EQ(Describe("/usr/bin/tool"), "the tool");
    EXPECT_EQ(Describe("/usr/bin/other"), "-");

    // Once dpkg has written its status again the lists are read again.
    WriteStatus("the new tool");
    EXPECT_EQ(Describe("/usr/bin/tool"), "-");
    EXPECT_EQ(Describe("/usr/bin/other"), "the new tool");
    EXPECT_EQ(Describe("/usr/bin/other"), "the new tool");  // from the new cache
}

TEST_F(DpkgCache, ADamagedOrForeignCacheIsMadeAgain)
{
    // The first question writes the cache whose bytes the cases below start from.
    ASSERT_EQ(Describe("/usr/bin/tool"), "the tool");
    std::string good;
    {
        std::ifstream in(cache_, std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Makes sure that the edits below stay within the string: the cut at 64, the byte at 60 and
    // the three bytes taken from the end.
    ASSERT_GT(good.size(), 64u);
    std::string flipped = good;
    flipped[0] ^= 0x20;
    std::string huge = good;
    huge[60] = '\x7f';  // the text length past the end of the file
    const struct {
        const char* what;
        std::string bytes;
        mode_t mode;
    } cases[] = {
        {"empty", "", 0600},
        {"header only", good.substr(0, 64), 0600},
        {"cut short", good.substr(0, good.size() - 3), 0600},
        {"longer", good + "x", 0600},
        {"other magic", flipped, 0600},
        {"text length", huge, 0600},
        {"others may write it", good, 0622},
    };
    for (const auto& c : cases) {
        // The case before has left a new cache here. Removing it makes this case start with a
        // fresh file and not with the old one's mode.
        unlink(cache_.c_str());
        Write(cache_, c.bytes);
        // The mode a new file gets depends on the umask, so it is set outright. In the last case
        // the bytes are good and only the mode 0622 must cause the refusal.
        ASSERT_EQ(chmod(cache_.c_str(), c.mode), 0);
        // The damaged cache carries the database's stamp; were it believed, the list that was
        // rewritten in place would not be read.
        Write(dir_ + "/info/tool.list", std::string("/usr/bin/") + c.what + "\n");
        // Each case lists a path of its own, so finding it proves that the lists were read in this
        // round and not in an earlier one.
        EXPECT_EQ(Describe(std::string("/usr/bin/") + c.what), "the tool") << c.what;
        EXPECT_EQ(Describe("/usr/bin/tool"), "-") << c.what;
    }
}

TEST_F(DpkgCache, ASymlinkInItsPlaceIsNeitherReadNorWrittenThrough)
{
    ASSERT_EQ(Describe("/usr/bin/tool"), "the tool");
    const std::string elsewhere = dir_ + "/elsewhere";
    // The moved file is still a good cache with a matching stamp. Were the link followed, the old
    // list would answer and "/usr/bin/new" would give "-".
    ASSERT_EQ(rename(cache_.c_str(), elsewhere.c_str()), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), cache_.c_str()), 0);
    Write(dir_ + "/info/tool.list", "/usr/bin/new\n");
    EXPECT_EQ(Describe("/usr/bin/new"), "the tool");  // read from the lists again
    struct stat link, target;
    // lstat looks at the entry itself. With stat a link to a regular file would look like a
    // regular file too.
    ASSERT_EQ(lstat(cache_.c_str(), &link), 0);
    EXPECT_TRUE(S_ISREG(link.st_mode));  // the link was replaced by the new cache
    ASSERT_EQ(stat(elsewhere.c_str(), &target), 0);
    EXPECT_NE(link.st_ino, target.st_ino);
}

// The cache is kept only where no other user can change the way to it: a folder of another
// user, one that others may write, or a symbolic link on the way (root's HOME pointing into a
// user's tree, with ~/.cache a link elsewhere) is neither written through nor read from.
TEST_F(DpkgCache, AFolderOnTheWayThatIsNotTrustedKeepsNoCache)
{
    const struct {
        const char* What;
        bool NeedsRoot;
        // Puts the unsuitable .cache folder into a home folder that the loop has just made.
        std::function<void(const std::string& home)> Make;
    } cases[] = {
        {"a symlink", false,
         [this](const std::string& home) {
             mkdir((dir_ + "/target").c_str(), 0700);
             symlink((dir_ + "/target").c_str(), (home + "/.cache").c_str());
         }},
        {"others may write", false,
         [](const std::string& home) {
             mkdir((home + "/.cache").c_str(), 0700);
             // The umask can take bits away from the mode given to mkdir, so the write permission
             // for others is set by chmod.
             chmod((home + "/.cache").c_str(), 0777);
         }},
        {"another user's", true,
         [](const std::string& home) {
             mkdir((home + "/.cache").c_str(), 0700);
             if (chown((home + "/.cache").c_str(), 65534, 65534) != 0) { /* checked below */
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // Only root can give a folder to another user, so this case is left out for anyone else.
        if (c.NeedsRoot && geteuid() != 0) continue;
        // Clears what the case before left behind, otherwise the mkdir of home below would fail.
        std::system(("rm -rf '" + dir_ + "/home' '" + dir_ + "/target'").c_str());
        ASSERT_EQ(mkdir((dir_ + "/home").c_str(), 0700), 0);
        c.Make(dir_ + "/home");
        // Going without a cache must not cost the answer, which then comes from the lists.
        EXPECT_EQ(Describe("/usr/bin/tool"), "the tool");
        struct stat st;
        EXPECT_NE(stat(cache_.c_str(), &st), 0) << "a cache was written through it";
        // Matters for the symlink case: not even the cache's own folder may have been created at
        // the link's target.
        EXPECT_NE(stat((dir_ + "/target/vantorel").c_str(), &st), 0);
    }
}

TEST(DpkgCacheFile, RootsIsTheMachinesWhateverHomeSays)
{
    const char* home = std::getenv("HOME");
    // A copy, because the pointer from getenv may no longer hold the old value once setenv has
    // changed the variable.
    const std::string saved = home ? home : "";
    setenv("HOME", "/home/someone", 1);
    setenv("XDG_CACHE_HOME", "/home/someone/.cache", 1);
    // Taken while both variables are set and compared only after the environment has been put
    // back, so a failed check does not leave the changed HOME to later tests.
    const std::string file = vlinux::DpkgCacheFile();
    unsetenv("XDG_CACHE_HOME");
    if (home) setenv("HOME", saved.c_str(), 1);
    EXPECT_EQ(file, geteuid() == 0 ? "/var/cache/vantorel/dpkg-owners"
                                   : "/home/someone/.cache/vantorel/dpkg-owners");
}

}  // namespace
