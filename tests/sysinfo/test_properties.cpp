// The gathering of a process's extended properties, step by step, and the hard error mode text.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "program/sysinfo/ProcessProperties.h"

TEST(FormatHardErrorMode, NamesTheKnownBits)
{
    // The number is padded to at least four hex digits and longer values are printed in full.
    // Names follow for bits 0x1, 0x2 and 0x8000 only. 0x12345 ends in 5, which is 4 + 1, so just
    // the first name appears. A mode of 4 has no named bit but still gets empty parentheses, while
    // 0 gets none.
    struct Case {
        DWORD mode;
        const char* text;
    } cases[] = {
        {0, "0x0000"},
        {1, "0x0001 (SEM_FAILCRITICALERROR)"},
        {3, "0x0003 (SEM_FAILCRITICALERROR | SEM_NOGPFAULTERRORBOX)"},
        {4, "0x0004 ()"},
        {0x8001, "0x8001 (SEM_FAILCRITICALERROR | SEM_NOOPENFILEERRORBOX)"},
        {0x12345, "0x12345 (SEM_FAILCRITICALERROR)"},
        {0xFFFFFFFF,
         "0xffffffff (SEM_FAILCRITICALERROR | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX)"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatHardErrorMode(c.mode), c.text) << c.mode;
}

namespace {

// Readers whose answers each test sets; every reader fails unless told to succeed.
struct Fake {
    // Static, because the reader table holds plain functions with no object behind them. The state
    // therefore carries over from one gather to the next, and a test calls Reset before it sets
    // its own answers.
    static inline bool ownerOk, basicOk, environmentOk, modeOk, timeOk, commandLineOk;
    static inline std::string commandLine;
    static inline std::vector<AnsiString> environment;
    static inline int environmentReads;
    static inline DWORD environmentMaxBytes;

    static void Reset(bool ok)
    {
        ownerOk = basicOk = environmentOk = modeOk = timeOk = commandLineOk = ok;
        commandLine = "sleep 60";
        environment = {"HOME=/root", "PATH=/bin"};
        environmentReads = 0;
        environmentMaxBytes = 0;
    }
    static bool Owner(HANDLE, char* buffer, DWORD)
    {
        // The name is written even when the reader reports failure, so a caller that looked at the
        // buffer instead of the result would miss the placeholder.
        std::strcpy(buffer, "box\\ann");
        return ownerOk;
    }
    static bool BasicInfo(HANDLE, DWORD& parent, DWORD_PTR& address)
    {
        parent = basicOk ? 77 : 0;
        // The address only has to be nonzero on success; the environment reader below ignores it.
        address = basicOk ? 1 : 0;
        return basicOk;
    }
    static bool Environment(HANDLE, DWORD_PTR, DWORD maxBytes, std::vector<AnsiString>& strings)
    {
        // Counted before the outcome is decided, so zero reads means the step was never tried, not
        // that it failed.
        ++environmentReads;
        environmentMaxBytes = maxBytes;
        if (environmentOk) strings = environment;
        return environmentOk;
    }
    static bool Mode(HANDLE, DWORD& mode)
    {
        // On failure the output stays untouched, which lets a test see whether the value set
        // beforehand survives.
        if (modeOk) mode = 0x8000;
        return modeOk;
    }
    static bool Time(HANDLE, LONGLONG& time)
    {
        if (timeOk) time = 133000000000000000;
        return timeOk;
    }
    static bool CommandLine(HANDLE, char* buffer, DWORD size)
    {
        // Like the system's: at most size - 1 bytes.
        const size_t n = std::min<size_t>(commandLine.size(), size - 1);
        // No terminating zero is written, so the caller must have cleared the buffer or must end
        // the text itself. The size has to be at least 1, since size - 1 is unsigned and would
        // wrap at 0.
        std::memcpy(buffer, commandLine.data(), n);
        return commandLineOk;
    }
};

// The entries are matched to the table's fields by position, so their order must follow the
// declaration of TProcessPropertyReaders.
const TProcessPropertyReaders FakeReaders = {Fake::Owner, Fake::BasicInfo, Fake::Environment,
                                             Fake::Mode,  Fake::Time,      Fake::CommandLine};

}  // namespace

TEST(GatherProcessProperties, EveryStepThatSucceeds)
{
    Fake::Reset(true);
    TProcessProperties properties;
    GatherProcessProperties(nullptr, properties, FakeReaders);
    EXPECT_EQ(properties.Owner, "box\\ann");
    EXPECT_EQ(properties.ParentPid, 77u);
    // Each string is followed by a line break, the last one included.
    EXPECT_EQ(properties.Environment, "HOME=/root\r\nPATH=/bin\r\n");
    EXPECT_EQ(properties.EnvironmentStrings, (std::vector<AnsiString>{"HOME=/root", "PATH=/bin"}));
    EXPECT_EQ(Fake::environmentMaxBytes, 8192u);
    EXPECT_EQ(properties.HardErrorMode, 0x8000u);
    EXPECT_EQ(properties.CreationTime, 133000000000000000);
    EXPECT_EQ(properties.CmdLine, "sleep 60");
}

// Each step fails on its own; the others are still tried.
TEST(GatherProcessProperties, EachFailedStepLeavesItsPlaceholderOrDefault)
{
    Fake::Reset(false);
    TProcessProperties properties;
    properties.HardErrorMode = 5;  // kept when the step fails
    GatherProcessProperties(nullptr, properties, FakeReaders);
    EXPECT_EQ(properties.Owner, "<cannot get process owner>");
    EXPECT_EQ(properties.ParentPid, 0u);
    EXPECT_EQ(properties.PebAddress, 0u);
    EXPECT_EQ(Fake::environmentReads, 0);  // no basic information: no environment read
    EXPECT_EQ(properties.Environment, "");
    EXPECT_EQ(properties.HardErrorMode, 5u);
    EXPECT_EQ(properties.CreationTime, 0);
    EXPECT_EQ(properties.CmdLine, "<cannot get process command line>");

    Fake::Reset(true);
    // Only the environment depends on the basic information, so it stays empty here although its
    // own reader would succeed.
    Fake::basicOk = false;
    TProcessProperties withoutBasics;
    GatherProcessProperties(nullptr, withoutBasics, FakeReaders);
    EXPECT_EQ(withoutBasics.ParentPid, 0u);
    EXPECT_EQ(withoutBasics.Environment, "");
    EXPECT_EQ(withoutBasics.Owner, "box\\ann");
    EXPECT_EQ(withoutBasics.CmdLine, "sleep 60");
    EXPECT_EQ(withoutBasics.HardErrorMode, 0x8000u);
    EXPECT_EQ(withoutBasics.CreationTime, 133000000000000000);
}

TEST(GatherProcessProperties, CommandLineIsCutAt399CharactersAndMarkedCut)
{
    // The reader returns no length, so a cut shows only if one character more than the limit is
    // asked for. 399 characters come back whole and are not marked; with 400 the extra character
    // arrives, is dropped and sets the mark. A buffer with room for just 399 would make the two
    // cases look alike.
    const struct {
        size_t Length;
        size_t Kept;
        bool Cut;
    } cases[] = {
        {0, 0, false}, {398, 398, false}, {399, 399, false}, {400, 399, true}, {500, 399, true}};
    for (const auto& c : cases) {
        Fake::Reset(true);
        Fake::commandLine = std::string(c.Length, 'x');
        TProcessProperties properties;
        GatherProcessProperties(nullptr, properties, FakeReaders);
        EXPECT_EQ(properties.CmdLine, std::string(c.Kept, 'x')) << c.Length;
        EXPECT_EQ(properties.CmdLineCut, c.Cut) << c.Length;
    }
    // The placeholder stands for a refused command line, not a shortened one, so it must not carry
    // the mark.
    Fake::Reset(false);
    TProcessProperties refused;
    GatherProcessProperties(nullptr, refused, FakeReaders);
    EXPECT_FALSE(refused.CmdLineCut);
}
