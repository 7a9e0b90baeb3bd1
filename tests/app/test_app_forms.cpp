// The form classes, the property dialog, the start-up helpers and the environment rows.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "platform/linux/Capabilities.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "program/app/AppMessages.h"
#include "program/app/EnvironmentRows.h"
#include "program/app/PropertyDlg.h"
#include "program/app/Startup.h"
#include "tests/support/AsUser.h"

using Strings = std::vector<std::string>;

TEST(FormFont, TahomaWhenInstalledElseTheDesignFontElseThePlatformFont)
{
    THeadlessBackend backend;
    struct Case {
        Strings Installed;
        const char* Expected;
    };
    const Case cases[] = {
        {{"Arial", "MS Sans Serif", "Tahoma"}, "Tahoma"},
        {{"MS Sans Serif"}, "MS Sans Serif"},
        {{"DejaVu Sans"}, "Sans Serif"},
    };
    for (const Case& c : cases) {
        Screen->Fonts().Clear();
        for (const std::string& font : c.Installed) Screen->Fonts().Add(font);
        Screen->SetDefaultFontName("Sans Serif");
        TfrmPropertyDlg dialog(nullptr);
        dialog.EndLoading();
        EXPECT_EQ(dialog.Font().Name(), c.Expected);
        EXPECT_EQ(dialog.Font().Height(), -11);
        EXPECT_EQ(dialog.Font().Charset(), RUSSIAN_CHARSET);
        // Controls that take the form's font follow it.
        EXPECT_EQ(dialog.edValue->Font().Name(), c.Expected);
    }
}

TEST(PropertyDialog, DesignValues)
{
    THeadlessBackend backend;
    TfrmPropertyDlg dialog(nullptr);
    EXPECT_EQ(dialog.Caption(), "Property");
    EXPECT_EQ(dialog.ClientWidth(), 460);
    EXPECT_EQ(dialog.ClientHeight(), 102);
    EXPECT_EQ(dialog.BorderStyle(), bsDialog);
    // The OK button exists on the form but stays hidden.
    EXPECT_FALSE(dialog.btnOK->Visible());
    EXPECT_EQ(dialog.btnCancel->Caption(), "Close");
    // Both fields are read-only yet remain edit controls, which is what lets their text be
    // selected and copied.
    for (TEdit* edit : {dialog.edName, dialog.edValue}) {
        EXPECT_TRUE(edit->ReadOnly());
        EXPECT_FALSE(edit->AutoSelect());
        EXPECT_EQ(edit->Color(), clBtnFace);
        EXPECT_EQ(edit->Width(), 401);
    }
}

TEST(PropertyDialog, EnterAndEscapeCloseItAndItsTextCanBeCopied)
{
    THeadlessBackend backend;
    for (WORD key : {VK_RETURN, VK_ESCAPE}) {
        TModalResult result = mrNone;
        AnsiString selected;
        // The action is queued before the dialog is shown and handed the modal form. Of "bash -l",
        // offset 5 with length 2 is "-l". The cast to a reference throws if another kind of form
        // comes up.
        backend.ModalActions.push_back([&](TCustomForm& form) {
            auto& dialog = dynamic_cast<TfrmPropertyDlg&>(form);
            dialog.edValue->SetSelStart(5);
            dialog.edValue->SetSelLength(2);
            selected = dialog.edValue->SelText();
            dialog.PressKey(key);
            result = dialog.ModalResult();
        });
        ShowPropertyDialog("Cmd line", "bash -l");
        // Enter gives mrCancel just as Escape does.
        EXPECT_EQ(result, mrCancel) << key;
        EXPECT_EQ(selected, "-l");
    }
    EXPECT_EQ(backend.ModalCaptions.size(), 2u);
}

TEST(Startup, AppMessageIsCaptionedVantorel)
{
    THeadlessBackend backend;
    // The answer has to be queued before the call that returns it.
    backend.MessageBoxAnswers.push_back(IDYES);
    EXPECT_EQ(ShowAppMessage("", MB_YESNO), IDYES);
    ASSERT_EQ(backend.MessageBoxes.size(), 1u);
    EXPECT_EQ(backend.MessageBoxes[0].Caption, "Vantorel");
    EXPECT_EQ(backend.MessageBoxes[0].Text, "");
}

namespace {

// Starts as the current user: 0 when the program may start and no message box was shown.
int StartsWithoutAsking()
{
    THeadlessBackend backend;
    if (!ConfirmStartup()) return 1;
    return backend.MessageBoxes.empty() ? 0 : 2;
}

}  // namespace

// Linux has no privilege to grant: neither root nor an ordinary user is asked anything at start
// (the NT question's default button would end the program on Enter).
TEST(Startup, StartsWithoutAQuestionForRootAndForAnOrdinaryUser)
{
    EXPECT_EQ(EnableDebugPrivilege(), vlinux::CanReadEveryProcess());
    EXPECT_EQ(StartsWithoutAsking(), 0);
    if (geteuid() != 0) return;  // already the ordinary user
    const int started = AsUser(kNobodyUid, [] {
        if (EnableDebugPrivilege()) return 121;  // the user must lack what NT would ask for
        return StartsWithoutAsking();
    });
    EXPECT_EQ(started, 0) << "1: refused to start, 2: asked, 12x: not a plain user";
}

TEST(Startup, EffectiveCapabilitiesFromTheStatusFile)
{
    struct Case {
        const char* Status;
        int Capability;
        bool Expected;
    };
    // The mask is hexadecimal and capability n is bit n: 0x80000 is 1 << 19, so 19 is found and 18
    // is not. An unreadable number or a missing CapEff line counts as not having the capability.
    const Case cases[] = {
        {"Name:\tx\nCapEff:\t0000000000080000\n", 19, true},
        {"Name:\tx\nCapEff:\t000001ffffffffff\n", 19, true},
        {"CapEff:\t0000000000000000\n", 19, false},
        {"CapEff:\t0000000000080000\n", 18, false},
        {"CapEff:\tzz\n", 19, false},
        {"Name:\tx\n", 19, false},
    };
    // The pid in the name keeps test programs running at the same time from sharing the file.
    const std::string path = "/tmp/vt_app_status_" + std::to_string(getpid());
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the text is on file
        // before the next line reads it. Opening truncates what the previous case wrote.
        std::ofstream(path) << c.Status;
        EXPECT_EQ(vlinux::HasEffectiveCapability(c.Capability, path), c.Expected) << c.Status;
    }
    std::remove(path.c_str());
    EXPECT_FALSE(vlinux::HasEffectiveCapability(19, "/nonexistent/status"));
}

TEST(EnvironmentRows, NamesValuesAndLineBreaks)
{
    struct Case {
        Strings Block;  // the environment strings
        Strings Rows;   // "name|value"
    };
    const Case cases[] = {
        {{}, {}},
        {{"A=1", "B=2"}, {"A|1", "B|2"}},
        // Names that differ by case are other variables on Linux: none shows another's value.
        {{"Path=x", "PATH=y"}, {"Path|x", "PATH|y"}},
        {{"ld_preload=", "LD_PRELOAD=/tmp/evil.so", "PATH=a", "PATH=b"},
         {"ld_preload|", "LD_PRELOAD|/tmp/evil.so", "PATH|a", "PATH|a"}},
        {{"=C:=C:\\"}, {"|=C:=C:\\"}},
        {{"NOEQUALS"}, {"|NOEQUALS"}},
        {{"A=b=c", "EMPTY="}, {"A|b=c", "EMPTY|"}},
        // A line break inside a string is part of its value: it neither makes a variable of
        // what follows it nor hides a later variable of that name.
        {{"x=1\r\nSPOOFED=1"}, {"x|1\\r\\nSPOOFED=1"}},
        {{"FAKE=a\nPATH=/tmp/evil", "PATH=/usr/bin", "LD_PRELOAD=/tmp/evil.so"},
         {"FAKE|a\\nPATH=/tmp/evil", "PATH|/usr/bin", "LD_PRELOAD|/tmp/evil.so"}},
        {{"LD_PRELOAD\n=x", "LD_PRELOAD=/tmp/evil.so"},
         {"LD_PRELOAD\\n|x", "LD_PRELOAD|/tmp/evil.so"}},
        {{"\nEMPTY_NAME"}, {"|\\nEMPTY_NAME"}},
    };
    for (const Case& c : cases) {
        Strings rows;
        for (const auto& row : EnvironmentRows(c.Block))
            rows.push_back(row.first + "|" + row.second);
        EXPECT_EQ(rows, c.Rows) << (c.Block.empty() ? "" : c.Block[0]);
    }
}
