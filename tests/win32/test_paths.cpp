// The NT path forms that the kernel and the native layer report, turned into Win32 paths.
#include <gtest/gtest.h>

#include "platform/ProcessHelpers.h"

namespace {

AnsiString Windows()
{
    char buffer[MAX_PATH] = {};
    GetWindowsDirectoryA(buffer, MAX_PATH);
    return buffer;
}

TEST(NormalizeImagePath, TurnsKernelAndNativeFormsIntoWin32Paths)
{
    const AnsiString windows = Windows();
    ASSERT_GT(windows.size(), 2u);
    const AnsiString withoutDrive = windows.substr(2);  // "\windows"
    struct Case {
        AnsiString Path;
        AnsiString Expected;
    };
    const Case cases[] = {
        {"\\SystemRoot\\System32\\Drivers\\Kvo.sys", windows + "\\system32\\drivers\\kvo.sys"},
        {"\\??\\C:\\Tools\\Kvo.sys", "c:\\tools\\kvo.sys"},
        {withoutDrive + "\\System32\\ntoskrnl.exe",
         windows.substr(0, 2) + withoutDrive + "\\System32\\ntoskrnl.exe"},
        {"C:\\Other\\file.sys", "C:\\Other\\file.sys"},
        {"Kvo.sys", windows + "\\System32\\Drivers\\Kvo.sys"},
    };
    for (const Case& c : cases) EXPECT_EQ(NormalizeImagePath(c.Path), c.Expected) << c.Path;
}

}  // namespace
