// The status line and the Computer menu when the helper is missing: what the window says, what
// it offers, and what a start after authenticating changes.
#include "tests/app/MainWindowFixture.h"

#include <algorithm>

namespace {

using Strings = std::vector<std::string>;

Strings RootCaptions(TCustomTreeView* tree)
{
    Strings captions;
    for (int i = 0; i < tree->Items().RootCount(); ++i)
        captions.push_back(tree->Items().Root(i)->Text());
    return captions;
}

// Differs from the 0x4242 that InstallAndOpenDriver hands out, so a test can tell by which way the
// window got its device.
const HANDLE kOpenedDevice = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x4343));

// Opens the window with services that answer from the fields below and count the calls. The
// lambdas hold this fixture and read the fields when they are called, so a test can change an
// answer while the window is open.
class DriverNoticeFixture : public MainWindowFixture {
protected:
    // The text for the status line, and whether the Computer menu offers to authenticate.
    TDriverNotice Notice;
    bool AuthenticationWorks = false;
    AnsiString AuthenticationStatus;
    int Authentications = 0;
    AnsiString AuthenticatedImage;
    bool HelperGone = false;
    int LostQuestions = 0;
    HANDLE LostAskedOf = nullptr;

    void OpenWindowWithNotice()
    {
        TMainWindowServices services;
        // Gives the recorded provider away. A second window needs RecordMachine first, or it would
        // be handed a null pointer.
        services.CreateProvider = [this]() -> std::unique_ptr<TLocalPSAPI> {
            return std::move(PendingProvider);
        };
        services.InstallAndOpenDriver = [this](const AnsiString&, HANDLE& handle) {
            // On failure the handle is left as the caller set it; nothing is thrown and no error
            // is returned.
            if (DriverOpens) handle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x4242));
        };
        services.RemoveDriverService = [this] { ++DriverRemovals; };
        services.MissingDriverNotice = [this] { return Notice; };
        services.LostDriverNotice = [this](HANDLE device) {
            ++LostQuestions;
            LostAskedOf = device;
            return HelperGone
                       ? TDriverNotice{"Kernel views are missing: the helper has ended", false}
                       : TDriverNotice();
        };
        // The handle tells whether the helper started and the returned text goes to the status
        // line. On success the text stays empty, which is how the line gets cleared.
        services.StartHelperForUser = [this](const AnsiString& image, HANDLE& handle) {
            ++Authentications;
            AuthenticatedImage = image;
            if (AuthenticationWorks) handle = kOpenedDevice;
            return AuthenticationStatus;
        };
        Window = std::make_unique<TfrmMainWindow>(nullptr, services);
        Window->Show();
        // Lets what the window queued while opening run before a test looks at it.
        Backend.PumpMessages();
    }

    bool NoticeShown() const { return Window->StatusBar1->SimplePanel(); }
    const AnsiString& StatusLine() const { return Window->StatusBar1->SimpleText(); }
};

}  // namespace

TEST_F(DriverNoticeFixture, StatusLineAndMenuSayWhyTheKernelViewsAreMissing)
{
    struct Case {
        const char* Name;
        bool DriverOpens;
        TDriverNotice Notice;
        const char* Status;  // empty: the status line stays blank
        bool Offered;        // the Computer menu offers to authenticate
    };
    // The first case carries a notice that would be visible if it were used, which proves that it
    // is ignored when the driver opened. The last has an empty text, for which the status line
    // must not switch to its simple panel at all.
    const Case cases[] = {
        {"root, the helper runs", true, {"never shown", true}, "", false},
        {"unprivileged, pkexec there",
         false,
         {"Kernel views need root: choose Computer > Authenticate to start the helper, or start "
          "Vantorel with sudo",
          true},
         "Kernel views need root: choose Computer > Authenticate to start the helper, or start "
         "Vantorel with sudo",
         true},
        {"unprivileged, no pkexec",
         false,
         {"Kernel views need root: start Vantorel with sudo", false},
         "Kernel views need root: start Vantorel with sudo",
         false},
        {"root, the helper failed",
         false,
         {"Kernel views are missing: the helper did not start (another helper serves "
          "/run/vantorel/devices/Kvo)",
          false},
         "Kernel views are missing: the helper did not start (another helper serves "
         "/run/vantorel/devices/Kvo)",
         false},
        {"a flavour that says nothing", false, {"", false}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        RecordMachine();
        DriverOpens = c.DriverOpens;
        Notice = c.Notice;
        OpenWindowWithNotice();
        // The panel is expected exactly when the case has a text: *c.Status is the first
        // character, 0 for an empty string.
        EXPECT_EQ(NoticeShown(), *c.Status != 0);
        EXPECT_EQ(StatusLine(), c.Status);
        EXPECT_EQ(Window->mnuComputerStartHelper->Visible(), c.Offered);
        EXPECT_EQ(Window->mnuComputerStartHelper->Caption(),
                  "&Authenticate to start the helper...");
        EXPECT_EQ(Root("NTOS Kernel") != nullptr, c.DriverOpens);
        Window.reset();
    }
}

TEST_F(DriverNoticeFixture, AuthenticatingStartsTheHelperAndShowsTheKernelViews)
{
    Notice = {
        "Kernel views need root: choose Computer > Authenticate to start the helper, or "
        "start Vantorel with sudo",
        true};
    AuthenticationWorks = true;
    OpenWindowWithNotice();
    // Selected before authenticating, so that the refresh has a selection other than the initial
    // one to keep.
    Select(ProcessNode("bash"));
    EXPECT_EQ(RootCaptions(Window->TreeView),
              (Strings{"Processes", "Used DLLs", "Device drivers"}));

    Window->mnuComputerStartHelper->Click();
    Backend.PumpMessages();
    EXPECT_EQ(Authentications, 1);
    EXPECT_NE(AuthenticatedImage.find("Kvo.sys"), AnsiString::npos);
    EXPECT_TRUE(Window->DriverAvailable());
    // The handle must be the one from StartHelperForUser, which shows that the window took over
    // the device opened for it.
    EXPECT_EQ(Window->DriverHandle(), kOpenedDevice);
    EXPECT_FALSE(NoticeShown());
    EXPECT_EQ(StatusLine(), "");
    EXPECT_FALSE(Window->mnuComputerStartHelper->Visible());
    // The window refreshed: the kernel branch is there and the selection was kept.
    EXPECT_EQ(RootCaptions(Window->TreeView),
              (Strings{"Processes", "Used DLLs", "Device drivers", "NTOS Kernel"}));
    ASSERT_NE(Window->TreeView->Selected(), nullptr);
    EXPECT_EQ(Window->TreeView->Selected()->Text(), "bash");
    // Looks for Handles alone, so this test does not depend on the other tabs or on their order.
    const Strings tabs = VisibleTabs();
    EXPECT_NE(std::find(tabs.begin(), tabs.end(), "Handles"), tabs.end());
}

TEST_F(DriverNoticeFixture, RefusedAuthenticationIsSaidAndTheWindowGoesOn)
{
    const char* const outcomes[] = {
        "Authentication was refused: kernel views stay missing",
        "No authentication agent runs: kernel views stay missing (start Vantorel with sudo)",
        "Authentication was dismissed: kernel views stay missing",
    };
    Notice = {
        "Kernel views need root: choose Computer > Authenticate to start the helper, or "
        "start Vantorel with sudo",
        true};
    // One window serves all three outcomes, so each later pass is a repeated attempt after a
    // refusal. AuthenticationWorks stays false and the handle is not set.
    OpenWindowWithNotice();
    for (const char* outcome : outcomes) {
        SCOPED_TRACE(outcome);
        AuthenticationStatus = outcome;
        Window->mnuComputerStartHelper->Click();
        Backend.PumpMessages();
        EXPECT_FALSE(Window->DriverAvailable());
        EXPECT_EQ(Window->DriverHandle(), INVALID_HANDLE_VALUE);
        // The outcome replaces the notice, or the outcome of the attempt before it, and the menu
        // item stays for another try.
        EXPECT_EQ(StatusLine(), outcome);
        EXPECT_TRUE(Window->mnuComputerStartHelper->Visible());  // it may be tried again
        EXPECT_EQ(RootCaptions(Window->TreeView),
                  (Strings{"Processes", "Used DLLs", "Device drivers"}));
    }
    EXPECT_EQ(Authentications, 3);
    // The processes are still there to look at.
    Select(ProcessNode("bash"));
    EXPECT_EQ(Window->CurrentKind(), nkProcess);
}

// A helper that goes while the window runs (it ended, or someone stopped it): the status line
// says so within a few seconds, once.
TEST_F(DriverNoticeFixture, AHelperThatGoesIsToldOnTheStatusLine)
{
    DriverOpens = true;
    OpenWindowWithNotice();
    ASSERT_TRUE(Window->DriverAvailable());
    // Moves the test's clock, so the periodic question is asked without real waiting. How often it
    // is asked in this time is left open; it must be asked at least once, and about the device the
    // window holds.
    Backend.AdvanceClock(5000);
    EXPECT_GT(LostQuestions, 0);
    EXPECT_EQ(LostAskedOf, Window->DriverHandle());
    EXPECT_FALSE(NoticeShown());

    HelperGone = true;
    // Bounds the delay: 2000 on this clock must be enough for the loss to be noticed, so a longer
    // interval between questions could fail here.
    Backend.AdvanceClock(2000);
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(StatusLine(), "Kernel views are missing: the helper has ended");
    // Once the loss is told, the questions must stop. Another 10000 on the clock, time enough for
    // several more, has to leave the count as it is.
    const int asked = LostQuestions;
    Backend.AdvanceClock(10000);
    EXPECT_EQ(LostQuestions, asked);
}
