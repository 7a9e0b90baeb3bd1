// The ANSI case mapping is the system's, in its ANSI code page (1252 in the test run), and every
// comparison that goes through it folds the same letters: the order of names, the used-DLL
// index's one entry per file, and the image paths' forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ProcessHelpers.h"
#include "program/sysinfo/NamedObject.h"
#include "program/sysinfo/UsedDLLs.h"
#include "tests/support/RecordedPSAPI.h"

namespace {

TBaseNamedObject Named(const char* name)
{
    TBaseNamedObject object;
    object.Name = name;
    return object;
}

}  // namespace

TEST(AnsiCase, FoldsTheLettersOfTheAnsiCodePage)
{
    ASSERT_EQ(GetACP(), 1252u) << "the letters below are those of code page 1252";
    struct Case {
        std::string text, lower, upper;
    } cases[] = {
        {"\xC4RGER.DLL", "\xE4rger.dll", "\xC4RGER.DLL"},
        {"C:\\\xC9t\xC9\\Na\xEFve.exe", "c:\\\xE9t\xE9\\na\xEFve.exe",
         "C:\\\xC9T\xC9\\NA\xCFVE.EXE"},
        {"\xDE\xFE", "\xFE\xFE", "\xDE\xDE"},              // thorn
        {"\xD7\xF7\xDF", "\xD7\xF7\xDF", "\xD7\xF7\xDF"},  // signs and sharp s have no other case
        {"\x8A\x9A", "\x9A\x9A", "\x8A\x8A"},              // S with caron, beyond Latin-1
        {std::string("a\0B", 3), std::string("a\0b", 3), std::string("A\0B", 3)},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiLowerCase(c.text), c.lower) << c.text;
        EXPECT_EQ(AnsiUpperCase(c.text), c.upper) << c.text;
    }
}

TEST(AnsiCase, NamesOrderByTheFoldedCodePageLetters)
{
    // Folded, "\xC4b" is "\xE4b", which follows "\xE4a"; byte for byte it would come first.
    EXPECT_FALSE(NameLess(Named("\xC4"
                                "b"),
                          Named("\xE4"
                                "a")));
    EXPECT_TRUE(NameLess(Named("\xE4"
                               "a"),
                         Named("\xC4"
                               "b")));
    EXPECT_FALSE(NameLess(Named("\xC4"), Named("\xE4")));
    EXPECT_FALSE(NameLess(Named("\xE4"), Named("\xC4")));
}

TEST(AnsiCase, UsedDLLIndexKeepsOneEntryForAPathInEitherCase)
{
    TRecordedPSAPI provider;
    provider.AddProcess(8, "C:\\apps\\one.exe", 0x400000);
    provider.AddModule(8, "C:\\Programme\\\xC4rger.dll", 0x10000000);
    provider.AddProcess(4, "C:\\apps\\two.exe", 0x400000);
    provider.AddModule(4, "c:\\programme\\\xE4RGER.DLL", 0x20000000);
    provider.AddModule(4, "C:\\Programme\\\xD6l.dll", 0x30000000);

    std::vector<TProcessInfo> processes;
    std::vector<TLoadedDLL> dlls;
    EnsureUsedDLLs(provider, processes, dlls);
    ASSERT_EQ(dlls.size(), 2u);
    EXPECT_EQ(dlls[0].Users.size(), 2u) << dlls[0].FullName;
    EXPECT_EQ(dlls[1].FullName, "C:\\Programme\\\xD6l.dll");
    EXPECT_EQ(dlls[1].Users.size(), 1u);
}

TEST(AnsiCase, ImagePathFormsAreFoundAndLoweredInEitherCase)
{
    char windows[MAX_PATH] = {};
    ASSERT_NE(GetWindowsDirectoryA(windows, MAX_PATH), 0u);
    EXPECT_EQ(NormalizeImagePath("\\SystemRoot\\System32\\Drivers\\\xC4X.SYS"),
              std::string(windows) + "\\system32\\drivers\\\xE4x.sys");
    EXPECT_EQ(NormalizeImagePath("\\??\\C:\\\xC9T\xC9\\X.SYS"), "c:\\\xE9t\xE9\\x.sys");
}
