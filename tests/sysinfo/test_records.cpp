// The querying constructors of the process, module and driver records, and their one order.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "program/sysinfo/FileHelpers.h"
#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/ProcessProperties.h"
#include "tests/support/FixtureAddresses.h"
#include "tests/support/RecordedPSAPI.h"

namespace {

// Builds a provider with one fully readable process. Tests then reach that process through
// provider.Processes[pid] and switch off what they want refused, which has to happen before the
// record is constructed, because the constructor does the reading.
TRecordedPSAPI OneProcess(DWORD pid)
{
    TRecordedPSAPI provider;
    TRecordedProcess& process = provider.AddProcess(pid, "/usr/bin/app", 0x400000);
    process.Properties.Owner = "box\\ann";
    process.Properties.ParentPid = 1;
    process.Properties.CreationTime = 1234;
    process.Properties.CmdLine = "app --flag";
    process.Properties.HardErrorMode = 3;
    process.Properties.Environment = "A=1\r\nB=2\r\n";
    process.Properties.EnvironmentStrings = {"A=1", "B=2"};
    return provider;
}

}  // namespace

TEST(ProcessRecord, TakesNamesAndPropertiesFromTheProvider)
{
    TRecordedPSAPI provider = OneProcess(42);
    const TProcessInfo record(provider, 42);
    EXPECT_TRUE(record.HasName);
    EXPECT_EQ(record.Pid, 42u);
    EXPECT_EQ(record.Name, "app");
    EXPECT_EQ(record.FullName, "/usr/bin/app");
    EXPECT_EQ(record.Owner, "box\\ann");
    EXPECT_EQ(record.ParentPid, 1u);
    EXPECT_EQ(record.CreationTime, 1234);
    EXPECT_EQ(record.CmdLine, "app --flag");
    EXPECT_EQ(record.HardErrorMode, 3u);
    EXPECT_EQ(record.Environment, "A=1\r\nB=2\r\n");
    EXPECT_EQ(record.EnvironmentStrings, (std::vector<AnsiString>{"A=1", "B=2"}));
    // Process 1 is not in this provider, yet the parent counts as valid: a single record cannot
    // judge its parent. ComputeParentsValid settles that later over a whole list.
    EXPECT_TRUE(record.ParentValid);
    // Constructing the record does not list modules; EnsureModules fills them in on request.
    EXPECT_TRUE(record.Modules.empty());
    EXPECT_TRUE(record.Handles.empty());
}

// What the record holds when the system refuses part of it.
TEST(ProcessRecord, PlaceholdersForWhatTheSystemRefuses)
{
    // Empty text and a placeholder mean different things. When the process cannot be opened and no
    // other name is shown, the properties are never gathered, so owner and command line stay
    // empty. When it opens but refuses the query, gathering runs and leaves its placeholders. In
    // both cases the error mode keeps 0xFFFFFFFF, which tells an unread mode from a real 0.
    struct Case {
        const char* what;
        bool fullAccess, namesReadable, queryAccess;
        bool hasName;
        const char *name, *owner, *cmdLine;
        DWORD parentPid, hardErrorMode;
    } cases[] = {
        {"cannot be opened", false, true, true, false, "<cannot get process image name>", "", "", 0,
         0xFFFFFFFF},
        {"names refused", true, false, true, false, "<cannot get process image name>", "box\\ann",
         "app --flag", 1, 3},
        {"properties refused", true, true, false, true, "app", "<cannot get process owner>",
         "<cannot get process command line>", 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordedPSAPI provider = OneProcess(7);
        TRecordedProcess& process = provider.Processes[7];
        process.FullAccess = c.fullAccess;
        // The first module is the program's own image, and the process takes its name from it.
        process.Modules[0].NamesReadable = c.namesReadable;
        process.QueryAccess = c.queryAccess;
        const TProcessInfo record(provider, 7);
        EXPECT_EQ(record.HasName, c.hasName);
        EXPECT_EQ(record.Name, c.name);
        EXPECT_EQ(record.FullName, c.hasName ? "/usr/bin/app" : c.name);
        EXPECT_EQ(record.Owner, c.owner);
        EXPECT_EQ(record.CmdLine, c.cmdLine);
        EXPECT_EQ(record.ParentPid, c.parentPid);
        EXPECT_EQ(record.HardErrorMode, c.hardErrorMode);
    }
}

// Where the system shows every user a name for a process whose image it refuses (Linux: as ps
// names it), the record takes that name and reads the properties on their own.
TEST(ProcessRecord, NameTheSystemShowsEveryoneWhenTheImageIsRefused)
{
    // The shown name is a fallback, asked for once and only after the image name could not be had.
    // Finding one also lets the properties be read when the open failed: the kernel thread row has
    // its owner, while the last row, with the same refused open but no shown name, has empty text.
    struct Case {
        const char* what;
        bool fullAccess, namesReadable, shown, queryAccess;
        const char *name, *fullName, *owner, *cmdLine;
        DWORD parentPid;
        int shownCalls;
    } cases[] = {
        {"image readable", true, true, true, true, "app", "/usr/bin/app", "box\\ann", "app --flag",
         1, 0},
        {"kernel thread", false, true, true, true, "[kworker/0:1]", "[kworker/0:1]", "box\\ann",
         "app --flag", 1, 1},
        {"names refused", true, false, true, true, "[kworker/0:1]", "[kworker/0:1]", "box\\ann",
         "app --flag", 1, 1},
        {"properties refused too", false, true, true, false, "[kworker/0:1]", "[kworker/0:1]",
         "<cannot get process owner>", "<cannot get process command line>", 0, 1},
        {"no name shown", false, true, false, true, "<cannot get process image name>",
         "<cannot get process image name>", "", "", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordedPSAPI provider = OneProcess(7);
        TRecordedProcess& process = provider.Processes[7];
        process.FullAccess = c.fullAccess;
        process.Modules[0].NamesReadable = c.namesReadable;
        process.QueryAccess = c.queryAccess;
        process.HasShownName = c.shown;
        process.ShownName = process.ShownFullName = "[kworker/0:1]";
        const TProcessInfo record(provider, 7);
        // Every placeholder in the table starts with '<' and neither real name does, so the first
        // character tells whether a name is expected.
        EXPECT_EQ(record.HasName, std::string(c.name)[0] != '<');
        EXPECT_EQ(record.Name, c.name);
        EXPECT_EQ(record.FullName, c.fullName);
        EXPECT_EQ(record.Owner, c.owner);
        EXPECT_EQ(record.CmdLine, c.cmdLine);
        EXPECT_EQ(record.ParentPid, c.parentPid);
        EXPECT_EQ(provider.Calls("GetProcessShownName"), c.shownCalls);
    }
}

// A process whose image cannot be read is listed under the name it shows every user, which it
// chose itself (exec -a /usr/bin/sleep): no file is described for that name, even where the
// name is the path of a file that has a description (this test program carries one in both
// flavours, where another file may not even be of the system's own format).
TEST(ProcessRecord, AShownNameGetsNoFileDescription)
{
    char path[4096] = {};
    // A null module handle asks for the path of the running program; a result of 0 means failure.
    ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    const AnsiString described = path;
    // Without a description on this file, the empty one expected at the end would prove nothing.
    ASSERT_FALSE(GetFileDescription(described).empty());
    TRecordedPSAPI provider = OneProcess(7);
    TRecordedProcess& process = provider.Processes[7];
    // Refusing the image names is what makes the record turn to the shown name.
    process.Modules[0].NamesReadable = false;
    process.HasShownName = true;
    process.ShownName = "sleep";
    process.ShownFullName = described;
    const TProcessInfo record(provider, 7);
    EXPECT_TRUE(record.HasName);
    EXPECT_EQ(record.FullName, described);
    EXPECT_EQ(record.Description, "");
}

// A process that ends between the first enumeration and the later reads keeps only what was
// read before, and nothing of another process.
TEST(ProcessRecord, ProcessThatVanishesMidReadKeepsWhatWasRead)
{
    TRecordedPSAPI provider = OneProcess(9);
    provider.VanishAfter(9, 1);  // the open still answers, nothing after it
    const TProcessInfo record(provider, 9);
    EXPECT_FALSE(record.HasName);
    EXPECT_EQ(record.Name, "<cannot get process image name>");
    // Placeholders rather than empty text: the open succeeded, so the properties were still tried
    // and failed one by one.
    EXPECT_EQ(record.Owner, "<cannot get process owner>");
    EXPECT_EQ(record.CmdLine, "<cannot get process command line>");
}

TEST(ModuleRecord, QueriesInfoAndNamesOrPutsPlaceholders)
{
    TRecordedPSAPI provider = OneProcess(5);
    TRecordedModule& lib = provider.AddModule(5, "/lib/libz.so.1", 0x7f001000, 0x2000);
    const HMODULE handle = lib.Handle;

    // Both module records below get only the raw pointer, so this reference has to outlive their
    // construction.
    const TProcessObjectRef opened = provider.OpenProcessObject(5);
    const TModuleInfo module(provider, opened.get(), handle);
    EXPECT_TRUE(module.HasName);
    EXPECT_EQ(module.Name, "libz.so.1");
    EXPECT_EQ(module.FullName, "/lib/libz.so.1");
    EXPECT_EQ(module.BaseAddress, 0x7f001000u);
    EXPECT_EQ(module.ImageSize, 0x2000u);
    EXPECT_EQ(module.EntryPoint, 0x7f001100u);

    // Index 1 is the library, as AddProcess has already put the program's image at 0. The same
    // opened process is used again, so the second record shows that the provider is asked anew
    // each time.
    provider.Processes[5].Modules[1].NamesReadable = false;
    provider.Processes[5].Modules[1].InfoReadable = false;
    const TModuleInfo unnamed(provider, opened.get(), handle);
    EXPECT_FALSE(unnamed.HasName);
    EXPECT_EQ(unnamed.Name, "<cannot get module name>");
    EXPECT_EQ(unnamed.FullName, "<cannot get module name>");
    EXPECT_EQ(unnamed.BaseAddress, 0u);
    EXPECT_EQ(unnamed.ImageSize, 0u);
    EXPECT_EQ(unnamed.EntryPoint, 0u);

    // The records above have already raised this count, so it is compared with its value from
    // before. Without an opened process the names must not be asked for at all.
    const int callsBefore = provider.Calls("GetModuleNames");
    const TModuleInfo closed(provider, nullptr, nullptr);
    EXPECT_FALSE(closed.HasName);
    EXPECT_EQ(closed.Name, "<cannot open process>");
    EXPECT_EQ(closed.FullName, "<cannot open process>");
    EXPECT_EQ(provider.Calls("GetModuleNames"), callsBefore);
}

TEST(DriverRecord, SizeFromTheKernelElseFromTheFile)
{
    // Its own name: test runs of other builds on this machine use the same temporary folder.
    const std::string path =
        ::testing::TempDir() + "vt_driver_file_" + std::to_string(getpid()) + ".ko";
    {
        // The inner block closes the stream, so all 1234 bytes are in the file before a record
        // asks for its size.
        std::ofstream file(path, std::ios::binary);
        file << std::string(1234, 'x');
    }
    // The names come first: if they cannot be read the size stays 0, even though the kernel's size
    // is known. After that the kernel's extent is preferred, then the file's size. The 0xFFFFFFFF
    // of a file that cannot be opened is not final in a snapshot, where DeriveDriverSizes lowers
    // it to the room below the next base.
    struct Case {
        const char* what;
        bool namesReadable;
        const char* file;
        bool kernelSizeKnown;
        DWORD_PTR expectedSize;
    } cases[] = {
        {"the kernel's extent wins over the file size", true, path.c_str(), true, 0x5000},
        {"the file size when the kernel reports none", true, path.c_str(), false, 1234},
        {"0xFFFFFFFF when the file cannot be opened", true, "/nonexistent/vt.ko", false,
         0xFFFFFFFF},
        {"0 when the names cannot be read", false, path.c_str(), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRecordedPSAPI provider;
        TRecordedDriver& driver = provider.AddDriver(KernelAddress(0xc0000000), "vtdrv", c.file);
        driver.NamesReadable = c.namesReadable;
        driver.KernelSizeKnown = c.kernelSizeKnown;
        // Set in every case, so the second row, which expects 1234, shows that the flag decides
        // and not a nonzero size.
        driver.KernelSize = 0x5000;
        const TDriverInfo record(provider, KernelAddress(0xc0000000));
        EXPECT_EQ(record.ImageBase, KernelAddress(0xc0000000));
        EXPECT_EQ(record.ImageSize, c.expectedSize);
        EXPECT_EQ(record.HasName, c.namesReadable);
        EXPECT_EQ(record.Name, c.namesReadable ? "vtdrv" : "<cannot get device driver name>");
        EXPECT_EQ(record.FullName, c.namesReadable ? c.file : "<cannot get device driver name>");
    }
    std::remove(path.c_str());
}

TEST(NameLess, OrdersByNameWithoutRegardToCase)
{
    // Names that differ only in case are less in neither direction, which sorting needs in order
    // to treat them as equal. Bash and apt show the folding: by plain bytes 'B' (0x42) would come
    // before 'a' (0x61). In the last row 0xC3 is 195 unsigned and follows 'z' (122); as a signed
    // char it would be -61 and come first.
    struct Case {
        const char *a, *b;
        bool less;
    } cases[] = {
        {"ABC.EXE", "abc.exe", false},
        {"abc.exe", "ABC.EXE", false},
        {"abc", "abcd", true},
        {"abcd", "abc", false},
        {"Bash", "apt", false},
        {"apt", "Bash", true},
        {"", "a", true},
        {"z", "\xC3\xA9", true},  // bytes compare unsigned
    };
    for (const Case& c : cases) {
        TBaseNamedObject a, b;
        a.Name = c.a;
        b.Name = c.b;
        EXPECT_EQ(NameLess(a, b), c.less) << c.a << " < " << c.b;
    }
}
