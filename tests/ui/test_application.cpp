// The application object and forms: message boxes answered from a script, the exception
// display, posted messages, the message loop, modal forms, short-cuts and the loading state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

TEST(MessageBoxes, AnswerFromTheScriptThenWithTheSafeButton)
{
    THeadlessBackend backend;
    backend.MessageBoxAnswers = {IDYES, IDOK};
    EXPECT_EQ(
        Application->MessageBox("Kill?", "Vantorel", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2),
        IDYES);
    EXPECT_EQ(Application->MessageBox("About", "About", MB_OK | MB_ICONINFORMATION), IDOK);
    struct Case {
        UINT flags;
        int answer;
    };
    const Case defaults[] = {
        {MB_OK, IDOK},
        {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, IDNO},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    for (const Case& c : defaults)
        EXPECT_EQ(Application->MessageBox("q", "c", c.flags), c.answer) << c.flags;
    ASSERT_EQ(backend.MessageBoxes.size(), 8u);
    EXPECT_EQ(backend.MessageBoxes[0].Text, "Kill?");
    EXPECT_EQ(backend.MessageBoxes[0].Caption, "Vantorel");
    EXPECT_EQ(backend.MessageBoxes[0].Flags, 0x124u);
    EXPECT_EQ(backend.MessageBoxes[3].Flags, 0x134u);
}

TEST(Exceptions, StandardDisplayAndHandlerInsideTheLoop)
{
    THeadlessBackend backend;
    Application->SetTitle("NT Vantorel");
    Application->ShowException(Exception("Cannot open process, pid=4\n\nGetLastError returns: 1"));
    ASSERT_EQ(backend.MessageBoxes.size(), 1u);
    EXPECT_EQ(backend.MessageBoxes[0].Text,
              "Cannot open process, pid=4\n\nGetLastError returns: 1");
    EXPECT_EQ(backend.MessageBoxes[0].Caption, "NT Vantorel");
    EXPECT_EQ(backend.MessageBoxes[0].Flags, MB_OK | MB_ICONERROR);

    // Escaping a handler: the display, or OnException when assigned; other exceptions too.
    Application->RunGuarded(nullptr, [] { throw std::runtime_error("bad"); });
    EXPECT_EQ(backend.MessageBoxes.back().Text, "bad");
    std::string seen;
    Application->OnException = [&](TObject*, const std::exception& e) { seen = e.what(); };
    Application->RunGuarded(nullptr, [] { throw Exception("quiet"); });
    Application->OnException = nullptr;
    EXPECT_EQ(seen, "quiet");
    EXPECT_EQ(backend.MessageBoxes.size(), 2u);
    // Outside a catch block it does nothing.
    Application->HandleException(nullptr);
    EXPECT_EQ(backend.MessageBoxes.size(), 2u);
}

// A control that logs the messages it receives.
class TMessageSink : public TWinControl {
public:
    explicit TMessageSink(TComponent* owner) : TWinControl(owner) {}
    std::vector<std::pair<UINT, LPARAM>> Received;
    void Dispatch(TMessage& Message) override
    {
        if (Message.Msg >= WM_USER) {
            Received.emplace_back(Message.Msg, Message.LParam);
            if (Message.LParam == 99) throw Exception("handler failed");
            return;
        }
        TWinControl::Dispatch(Message);
    }
};

// Posting only queues. Messages to a control destroyed in the meantime are dropped, and a failing
// handler must not keep the later ones from arriving.
TEST(PostedMessages, RunOnlyWhenPumpedInOrderAndNeverForAGoneControl)
{
    THeadlessBackend backend;
    TMessageSink sink(nullptr);
    auto* gone = new TMessageSink(nullptr);
    // Fetched while the control is alive, because the handle is needed again after the delete.
    HWND goneHandle = gone->Handle();
    EXPECT_TRUE(PostMessageA(sink.Handle(), WM_USER + 111, 0, 1));
    // Takes the control and not its handle, but feeds the same queue, as the common order in the
    // expected list shows.
    EXPECT_TRUE(Application->PostMessage(&sink, WM_USER + 1, 0, 2));
    EXPECT_TRUE(PostMessageA(goneHandle, WM_USER + 111, 0, 3));
    EXPECT_TRUE(PostMessageA(sink.Handle(), WM_USER + 2, 0, 99));  // its handler fails
    EXPECT_TRUE(PostMessageA(sink.Handle(), WM_USER + 3, 0, 4));
    // Takes the queued message with LParam 3 with it: five were posted, and four are delivered
    // below.
    delete gone;
    // Posting to a destroyed control or to no control is refused with false and leaves nothing in
    // the queue.
    EXPECT_FALSE(PostMessageA(goneHandle, WM_USER, 0, 0));
    EXPECT_FALSE(PostMessageA(nullptr, WM_USER, 0, 0));
    EXPECT_TRUE(sink.Received.empty());
    // The message whose handler throws is counted as delivered too. Its exception ends in an error
    // box, and the message with LParam 4 still follows it.
    EXPECT_EQ(backend.PumpMessages(), 4);
    std::vector<std::pair<UINT, LPARAM>> expected = {
        {WM_USER + 111, 1}, {WM_USER + 1, 2}, {WM_USER + 2, 99}, {WM_USER + 3, 4}};
    EXPECT_EQ(sink.Received, expected);
    ASSERT_EQ(backend.MessageBoxes.size(), 1u);
    EXPECT_EQ(backend.MessageBoxes[0].Text, "handler failed");
    EXPECT_EQ(backend.PumpMessages(), 0);
}

TEST(PostedMessages, AMessagePostedByAHandlerWaitsForTheNextDelivery)
{
    THeadlessBackend backend;
    TMessageSink sink(nullptr);
    int delivered = 0;
    PostMessageA(sink.Handle(), WM_USER, 0, 0);
    // The first delivery handles only what was queued when it began.
    struct TReposter : TMessageSink {
        using TMessageSink::TMessageSink;
        int* count;
        void Dispatch(TMessage& m) override
        {
            if (++*count < 3) PostMessageA(Handle(), m.Msg, 0, 0);
        }
    } reposter(nullptr);
    reposter.count = &delivered;
    PostMessageA(reposter.Handle(), WM_USER, 0, 0);
    EXPECT_EQ(Application->DeliverPostedMessages(), 2);
    EXPECT_EQ(delivered, 1);
    EXPECT_EQ(Application->PostedMessageCount(), 1);
    backend.PumpMessages();
    EXPECT_EQ(delivered, 3);
}

// A dialog like the program's: OK is the default button, Cancel the cancel button.
struct TTestDialog : TForm {
    TButton* btnOK;
    TButton* btnCancel;
    TEdit* edName;
    explicit TTestDialog(TComponent* owner) : TForm(owner)
    {
        SetCaption("Property");
        SetBorderStyle(bsDialog);
        btnOK = new TButton(this);
        btnOK->SetParent(this);
        btnOK->SetCaption("OK");
        // Makes Enter act as a click on this button even while the edit has the focus; SetCancel
        // does the same for Escape on the other one.
        btnOK->SetDefault(true);
        // A click hands this value to the form as its modal result, and that is what ends
        // ShowModal; no OnClick handler is needed.
        btnOK->SetModalResult(mrOk);
        btnCancel = new TButton(this);
        btnCancel->SetParent(this);
        btnCancel->SetCaption("Cancel");
        btnCancel->SetCancel(true);
        btnCancel->SetModalResult(mrCancel);
        edName = new TEdit(this);
        edName->SetParent(this);
        edName->SetReadOnly(true);
        edName->SetAutoSelect(false);
    }
};

TEST(ModalForms, EndWithTheResultThatTheScriptCauses)
{
    THeadlessBackend backend;
    struct Case {
        const char* name;
        THeadlessBackend::TModalAction action;
        int result;
    };
    const std::vector<Case> cases = {
        {"no action", nullptr, mrCancel},
        {"OK button", [](TCustomForm& f) { static_cast<TTestDialog&>(f).btnOK->Click(); }, mrOk},
        {"Enter", [](TCustomForm& f) { static_cast<TTestDialog&>(f).edName->PressKey(VK_RETURN); },
         mrOk},
        {"Escape", [](TCustomForm& f) { static_cast<TTestDialog&>(f).edName->PressKey(VK_ESCAPE); },
         mrCancel},
        {"Close", [](TCustomForm& f) { f.Close(); }, mrCancel},
        {"failing action", [](TCustomForm&) { throw Exception("oops"); }, mrCancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTestDialog dialog(Application);
        if (c.action) backend.ModalActions.push_back(c.action);
        int shows = 0;
        dialog.OnShow = [&](TObject*) { ++shows; };
        EXPECT_EQ(dialog.ShowModal(), c.result);
        EXPECT_EQ(shows, 1);
        EXPECT_FALSE(dialog.Visible());
        EXPECT_FALSE(dialog.Modal());
        EXPECT_FALSE(dialog.Loading());
    }
    EXPECT_EQ(backend.ModalCaptions.size(), cases.size());
    EXPECT_EQ(backend.ModalCaptions[0], "Property");
    EXPECT_EQ(backend.MessageBoxes.size(), 1u);  // the failing action's error
}

TEST(ShortCuts, TheFormDispatchesAKeyToTheEnabledItemThatHasIt)
{
    THeadlessBackend backend;
    TForm form(nullptr);
    TMainMenu menu(&form);
    form.SetMenu(&menu);
    std::vector<std::string> clicked;
    auto add = [&](TMenuItem* parent, const char* caption, TShortCut sc, bool enabled) {
        auto* item = new TMenuItem(&form);
        item->SetCaption(caption);
        item->SetShortCut(sc);
        item->SetEnabled(enabled);
        item->OnClick = [&clicked, caption](TObject*) { clicked.push_back(caption); };
        parent->Add(item);
        return item;
    };
    TMenuItem* computer = add(menu.Items(), "&Computer", 0, true);
    add(computer, "Co&nnect...", ShortCut(VK_F3, 0), false);
    TMenuItem* view = add(menu.Items(), "&View", 0, true);
    TMenuItem* refresh = add(view, "&Refresh", ShortCut(VK_F5, 0), true);
    TMenuItem* tools = add(menu.Items(), "&Tools", 0, false);
    add(tools, "&Save", ShortCut('S', ssCtrl), true);

    auto* tree = new TTreeView(&form);
    tree->SetParent(&form);
    std::vector<WORD> keysSeen;
    tree->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { keysSeen.push_back(key); };

    tree->PressKey(VK_F5);        // the menu takes it
    tree->PressKey(VK_F3);        // disabled item: the key goes on to the tree
    tree->PressKey('S', ssCtrl);  // a disabled parent disables the item
    tree->PressKey(VK_F5, ssShift);
    EXPECT_EQ(clicked, std::vector<std::string>{"&Refresh"});
    EXPECT_EQ(keysSeen, (std::vector<WORD>{VK_F3, 'S', VK_F5}));

    EXPECT_EQ(ShortCutToText(ShortCut(VK_F5, 0)), "F5");
    EXPECT_EQ(ShortCutToText(ShortCut('S', ssCtrl | ssShift)), "Shift+Ctrl+S");
    EXPECT_EQ(StripHotkey("Co&nnect..."), "Connect...");
    EXPECT_EQ(StripHotkey("Fish && &Chips"), "Fish & Chips");
    EXPECT_EQ(GetHotkey("E&xit"), 'x');

    // With KeyPreview the form's OnKeyDown sees keys first and may swallow them.
    form.SetKeyPreview(true);
    form.OnKeyDown = [](TObject*, WORD& key, TShiftState) {
        if (key == VK_DOWN) key = 0;
    };
    tree->PressKey(VK_DOWN);
    tree->PressKey(VK_UP);
    EXPECT_EQ(keysSeen.back(), VK_UP);
    EXPECT_EQ(keysSeen.size(), 4u);

    // A destroyed item takes its short-cut with it.
    form.SetKeyPreview(false);
    delete refresh;
    EXPECT_EQ(view->Count(), 0);
    tree->PressKey(VK_F5);
    EXPECT_EQ(clicked.size(), 1u);
}

// The form keeps plain pointers to its menu and its active control without being told by hand that
// they are deleted. Both have to become null when their targets go.
TEST(ShortCuts, AFormForgetsAMenuThatIsDestroyed)
{
    THeadlessBackend backend;
    TForm form(nullptr);
    auto* menu = new TMainMenu(&form);
    form.SetMenu(menu);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetFocus();
    EXPECT_EQ(form.ActiveControl(), edit);
    delete menu;
    delete edit;
    EXPECT_EQ(form.Menu(), nullptr);
    EXPECT_EQ(form.ActiveControl(), nullptr);
    // No result is checked: the key must simply pass through a form that has neither a menu nor an
    // active control.
    form.PressKey(VK_F5);
}

TEST(MessageLoop, RunShowsTheMainFormAndEndsWhenItCloses)
{
    THeadlessBackend backend;
    TForm* form = nullptr;
    // Fills in the pointer and makes this form the main form. It also ends the form's loading,
    // which a form built directly with its constructor has to do through EndLoading.
    Application->CreateForm(form);
    ASSERT_EQ(Application->MainForm(), form);
    EXPECT_FALSE(form->Loading());
    int shows = 0;
    bool closedFromLoop = false;
    struct TCloser : TWinControl {
        using TWinControl::TWinControl;
        bool* flag;
        void Dispatch(TMessage& m) override
        {
            if (m.Msg == WM_USER) {
                *flag = true;
                // Closes the main form from inside a message handler, which is what makes Run
                // return.
                GetParentForm(this)->Close();
            }
        }
    };
    auto* closer = new TCloser(form);
    closer->SetParent(form);
    closer->flag = &closedFromLoop;
    form->OnShow = [&](TObject*) {
        ++shows;
        // Posted and not called directly, so it can take effect only once the loop delivers
        // messages. That way closedFromLoop proves that Run pumped the queue and did not just show
        // the form.
        Application->PostMessage(closer, WM_USER, 0, 0);
    };
    Application->Run();
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(closedFromLoop);
    EXPECT_TRUE(Application->Terminated());
    EXPECT_FALSE(form->Visible());
    // The form was left hidden, not destroyed, when it closed. Deleting it has to clear MainForm,
    // and the closer goes with its owner.
    delete form;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Loading, LoadedRunsForOwnedComponentsWhenTheFormEndsLoading)
{
    THeadlessBackend backend;
    struct TProbe : TComponent {
        std::vector<std::string>* log;
        std::string name;
        TProbe(TComponent* owner, std::vector<std::string>* l, std::string n)
            : TComponent(owner), log(l), name(std::move(n))
        {
        }
        void Loaded() override
        {
            log->push_back(name + (Loading() ? " loading" : " done"));
            TComponent::Loaded();
        }
    };
    std::vector<std::string> log;
    TForm form(nullptr);
    EXPECT_TRUE(form.Loading());
    auto* a = new TProbe(&form, &log, "a");
    new TProbe(&form, &log, "b");
    EXPECT_TRUE(a->Loading());
    form.EndLoading();
    form.EndLoading();
    EXPECT_EQ(log, (std::vector<std::string>{"a loading", "b loading"}));
    EXPECT_FALSE(a->Loading());
    EXPECT_FALSE(form.Loading());
    // A component created after loading is not loading.
    auto* c = new TProbe(&form, &log, "c");
    EXPECT_FALSE(c->Loading());
}

}  // namespace
