// The NT forms of the process-property helpers, on this process and on children started with a
// known command line and environment. Every answer here is the system's own (Wine's in the test
// run): the token and account, the native basic information, the PEB's process parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ProcessHelpers.h"

namespace {

// This test program started again with --wait: it runs until the test closes its input.
class WaitingChild {
public:
    WaitingChild(const std::string& extraArguments, const std::string& environmentBlock)
    {
        char self[MAX_PATH] = {};
        GetModuleFileNameA(nullptr, self, MAX_PATH);
        commandLine_ = "\"" + std::string(self) + "\" --wait" + extraArguments;

        SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
        HANDLE readEnd = nullptr;
        if (!CreatePipe(&readEnd, &input_, &inherit, 0)) return;
        SetHandleInformation(input_, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOA startup = {};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = readEnd;
        startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        std::vector<char> line(commandLine_.begin(), commandLine_.end());
        line.push_back('\0');
        std::vector<char> environment(environmentBlock.begin(), environmentBlock.end());
        environment.push_back('\0');
        environment.push_back('\0');
        PROCESS_INFORMATION info = {};
        started_ = CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0,
                                  environmentBlock.empty() ? nullptr : environment.data(), nullptr,
                                  &startup, &info);
        CloseHandle(readEnd);
        if (!started_) return;
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        pid_ = info.dwProcessId;
        // The child's process parameters are its own once its first thread runs: wait until
        // it waits for input.
        WaitForInputIdle(process_, 2000);
        for (int i = 0; i < 100 && !Ready(); ++i) Sleep(20);
    }
    ~WaitingChild()
    {
        if (input_) CloseHandle(input_);
        if (process_) {
            WaitForSingleObject(process_, 5000);
            CloseHandle(process_);
        }
    }
    bool Started() const { return started_ && process_ != nullptr; }
    HANDLE Process() const { return process_; }
    DWORD Pid() const { return pid_; }
    const std::string& CommandLine() const { return commandLine_; }

private:
    bool Ready() const
    {
        char buffer[16] = {};
        return GetProcessCommandLine(process_, buffer, sizeof buffer);
    }
    std::string commandLine_;
    HANDLE input_ = nullptr;
    HANDLE process_ = nullptr;
    DWORD pid_ = 0;
    bool started_ = false;
};

std::string ExpectedOwnerSuffix()
{
    char user[256] = {};
    DWORD size = sizeof user;
    GetUserNameA(user, &size);
    return "\\" + std::string(user);
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST(ProcessHelpers, OwnProcessOwnerIsDomainBackslashUser)
{
    char owner[256] = {};
    ASSERT_TRUE(GetProcessOwner(GetCurrentProcess(), owner, sizeof owner));
    const std::string text = owner;
    EXPECT_TRUE(EndsWith(text, ExpectedOwnerSuffix())) << text;
    EXPECT_GT(text.find('\\'), 0u) << "a domain comes first: " << text;
}

TEST(ProcessHelpers, OwnCommandLineIsTheOneTheSystemReports)
{
    char line[400];
    std::fill(line, line + sizeof line, 'x');
    ASSERT_TRUE(GetProcessCommandLine(GetCurrentProcess(), line, sizeof line));
    EXPECT_EQ(std::string(line), std::string(GetCommandLineA()).substr(0, 399));
    EXPECT_EQ(line[399], '\0');
}

TEST(ProcessHelpers, OwnCreationTimeIsBeforeNow)
{
    LONGLONG created = 0;
    ASSERT_TRUE(GetProcessCreationTime(GetCurrentProcess(), created));
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const LONGLONG nowTime =
        static_cast<LONGLONG>((ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime);
    EXPECT_LE(created, nowTime);
    EXPECT_GT(created, nowTime - 24LL * 3600 * 10000000);  // within a day of now
}

TEST(ProcessHelpers, OwnEnvironmentHoldsAVariableSetHere)
{
    ASSERT_TRUE(SetEnvironmentVariableA("VANTOREL_PROBE", "set by the test"));
    DWORD parent = 0;
    DWORD_PTR peb = 0;
    ASSERT_TRUE(GetProcessBasicInfo(GetCurrentProcess(), parent, peb));
    EXPECT_NE(peb, 0u);
    std::vector<AnsiString> strings;
    ASSERT_TRUE(ReadProcessEnvironment(GetCurrentProcess(), peb, 8192, strings));
    EXPECT_NE(std::find(strings.begin(), strings.end(), "VANTOREL_PROBE=set by the test"),
              strings.end());
}

TEST(ProcessHelpers, ChildPropertiesAreReadFromItsOwnMemory)
{
    const char block[] = "ALPHA=1\0BETA=two";
    WaitingChild child(" first second", std::string(block, sizeof block - 1));
    ASSERT_TRUE(child.Started());

    DWORD parent = 0;
    DWORD_PTR peb = 0;
    ASSERT_TRUE(GetProcessBasicInfo(child.Process(), parent, peb));
    EXPECT_EQ(parent, GetCurrentProcessId());

    std::vector<AnsiString> strings;
    ASSERT_TRUE(ReadProcessEnvironment(child.Process(), peb, 8192, strings));
    // The block as given, in its order; Wine appends variables of its own to every child's.
    ASSERT_GE(strings.size(), 2u);
    EXPECT_EQ(strings[0], "ALPHA=1");
    EXPECT_EQ(strings[1], "BETA=two");

    char line[400] = {};
    ASSERT_TRUE(GetProcessCommandLine(child.Process(), line, sizeof line));
    EXPECT_EQ(std::string(line), child.CommandLine());

    char owner[256] = {};
    ASSERT_TRUE(GetProcessOwner(child.Process(), owner, sizeof owner));
    EXPECT_TRUE(EndsWith(owner, ExpectedOwnerSuffix())) << owner;

    LONGLONG childTime = 0, ownTime = 0;
    ASSERT_TRUE(GetProcessCreationTime(child.Process(), childTime));
    ASSERT_TRUE(GetProcessCreationTime(GetCurrentProcess(), ownTime));
    EXPECT_GT(childTime, ownTime);
}

TEST(ProcessHelpers, ALongCommandLineIsCutAt399Characters)
{
    const std::string tail(600, 'a');
    WaitingChild child(" " + tail, "");
    ASSERT_TRUE(child.Started());
    char line[400];
    std::fill(line, line + sizeof line, 'x');
    ASSERT_TRUE(GetProcessCommandLine(child.Process(), line, sizeof line));
    EXPECT_EQ(std::string(line), child.CommandLine().substr(0, 399));
}

TEST(ProcessHelpers, AnEnvironmentPastTheLimitKeepsTheStringsThatBeginWithinIt)
{
    // 2,000 characters of value: 4,000 bytes of UTF-16 per string, so the third string begins
    // within 8,192 bytes and is cut there, and the fourth begins past it.
    const std::string value(1995, 'v');
    std::string block;
    for (const char* name : {"ONE=", "TWO=", "SIX=", "TEN="}) block += name + value + '\0';
    block.pop_back();
    WaitingChild child("", block);
    ASSERT_TRUE(child.Started());
    DWORD parent = 0;
    DWORD_PTR peb = 0;
    ASSERT_TRUE(GetProcessBasicInfo(child.Process(), parent, peb));
    std::vector<AnsiString> strings;
    ASSERT_TRUE(ReadProcessEnvironment(child.Process(), peb, 8192, strings));
    ASSERT_EQ(strings.size(), 3u);
    EXPECT_EQ(strings[0], "ONE=" + value);
    EXPECT_EQ(strings[1], "TWO=" + value);
    EXPECT_EQ(strings[2], ("SIX=" + value).substr(0, 8192 / 2 - 2 * 2000));
}

TEST(ProcessHelpers, AProcessThatCannotBeReadFailsEveryHelper)
{
    // A handle with no right to query or read: each helper fails on its own. (The hard error
    // mode is left out: Wine answers it without checking the handle's rights.)
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
    ASSERT_NE(process, nullptr);
    char buffer[400] = {};
    DWORD parent = 1;
    DWORD_PTR peb = 1;
    LONGLONG created = 0;
    EXPECT_FALSE(GetProcessBasicInfo(process, parent, peb));
    EXPECT_EQ(parent, 0u);
    EXPECT_EQ(peb, 0u);
    EXPECT_FALSE(GetProcessCommandLine(process, buffer, sizeof buffer));
    EXPECT_FALSE(GetProcessCreationTime(process, created));
    CloseHandle(process);
}

}  // namespace

// The NT flavour's Environment tab splits the strings' text at its line breaks.
TEST(ProcessHelpers, EnvironmentLinesAreTheLinesOfTheStringsText)
{
    struct Case {
        std::vector<AnsiString> Strings;
        std::vector<AnsiString> Lines;
    };
    const Case cases[] = {
        {{}, {}},
        {{"A=1", "B=2"}, {"A=1", "B=2"}},
        {{"A=1\nB=2\rC=3"}, {"A=1", "B=2", "C=3"}},
        {{"A=1\r\nB=2"}, {"A=1", "B=2"}},
        {{"A=1\n"}, {"A=1", ""}},
    };
    for (const Case& c : cases) EXPECT_EQ(EnvironmentLines(c.Strings), c.Lines);
}
