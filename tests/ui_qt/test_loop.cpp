// Qt's loop runs the classes' timers, posted messages, message boxes and modal forms; the
// hourglass and the font list come from Qt.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>

#include "tests/ui_qt/SampleForm.h"

namespace {
// A control that records the messages its window procedure receives.
class TRecorder : public TWinControl {
public:
    // The owner is passed on to TWinControl; the tests set the parent separately.
    explicit TRecorder(TComponent* owner) : TWinControl(owner) {}
    void WndProc(TMessage& message) override
    {
        // Numbers are stored relative to WM_USER, so WM_USER + 2 is kept as 2. The type is
        // unsigned, so a message below WM_USER would wrap to a very large number and break an
        // exact comparison of the list. Recording comes before the base class handles the message.
        Received.push_back(message.Msg - WM_USER);
        TWinControl::WndProc(message);
    }
    std::vector<UINT> Received;
};

// One row of the message box table: the flags that go in, what the box must show for them, which
// button is pressed and what the call must answer. NoButton means something different in Default
// and in Press.
struct TBoxCase {
    const char* Name;
    UINT Flags;
    QMessageBox::Icon Icon;
    std::vector<QMessageBox::StandardButton> Buttons;
    QMessageBox::StandardButton Default;  // NoButton: not checked
    QMessageBox::StandardButton Press;    // NoButton: Escape
    int Answer;
};

// Where a row has both a checked default and a pressed button, the two differ, so an answer taken
// from the default would be noticed. In "privilege warning", MB_DEFBUTTON2 makes the second
// button, No, the default, while Yes is pressed and IDYES is expected.
const TBoxCase BoxCases[] = {
    {"ok",
     MB_OK,
     QMessageBox::NoIcon,
     {QMessageBox::Ok},
     QMessageBox::NoButton,
     QMessageBox::Ok,
     IDOK},
    {"privilege warning",
     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2,
     QMessageBox::Warning,
     {QMessageBox::Yes, QMessageBox::No},
     QMessageBox::No,
     QMessageBox::Yes,
     IDYES},
    {"error escaped",
     MB_OKCANCEL | MB_ICONERROR,
     QMessageBox::Critical,
     {QMessageBox::Ok, QMessageBox::Cancel},
     QMessageBox::Ok,
     QMessageBox::NoButton,
     IDCANCEL},
    {"question no",
     MB_YESNOCANCEL | MB_ICONQUESTION,
     QMessageBox::Question,
     {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel},
     QMessageBox::Yes,
     QMessageBox::No,
     IDNO},
    {"retry",
     MB_ABORTRETRYIGNORE | MB_ICONINFORMATION,
     QMessageBox::Information,
     {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore},
     QMessageBox::NoButton,
     QMessageBox::Retry,
     IDRETRY},
};
}  // namespace

TEST_F(QtFormTest, MessageBoxesShowTheirFlagsAndReturnThePressedButton)
{
    for (const TBoxCase& c : BoxCases) {
        SCOPED_TRACE(c.Name);
        bool seen = false;
        // The callback is handed over before MessageBox is called, because that call does not
        // return until the box has been answered, and the answer is given in here.
        WhenActive<QMessageBox>([&](QMessageBox* box) {
            seen = true;
            EXPECT_EQ(box->windowTitle(), "Caption");
            EXPECT_EQ(box->text(), "Text");
            EXPECT_EQ(box->icon(), c.Icon);
            std::vector<QMessageBox::StandardButton> buttons;
            for (QAbstractButton* b : box->buttons()) buttons.push_back(box->standardButton(b));
            // Both lists are sorted so that the comparison ignores the order in which the box lays
            // out its buttons. The table row is const, hence the copy.
            std::sort(buttons.begin(), buttons.end());
            auto wanted = c.Buttons;
            std::sort(wanted.begin(), wanted.end());
            EXPECT_EQ(buttons, wanted);
            if (c.Default != QMessageBox::NoButton) {
                EXPECT_EQ(box->defaultButton(), box->button(c.Default));
            }
            // A button named in Press has to be among the row's Buttons: button() gives null for
            // one that the box lacks, and the click would go through that null pointer.
            if (c.Press == QMessageBox::NoButton)
                QTest::keyClick(box, Qt::Key_Escape);
            else
                box->button(c.Press)->click();
        });
        EXPECT_EQ(Application->MessageBox("Text", "Caption", c.Flags), c.Answer);
        // The checks in the callback count for nothing if it never ran, so a right answer without
        // a box still fails here.
        EXPECT_TRUE(seen);
    }
}

TEST_F(QtFormTest, TimersFireOnQtsLoopUntilStopped)
{
    auto* timer = new TTimer(Form);
    int fired = 0;
    timer->SetInterval(10);
    // The handler writes to a local variable, so the timer has to be stopped before this function
    // returns.
    timer->SetOnTimer([&](TObject*) { ++fired; });
    EXPECT_TRUE(timer->Running());
    // Three firings at 10 ms need about 30 ms; the 5000 ms are an upper bound for a slow machine.
    // The wait runs Qt's event loop, without which no timer would fire.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired >= 3; }, 5000));
    timer->SetEnabled(false);
    const int stoppedAt = fired;
    // 50 ms is five intervals, enough for a timer that is still running to raise the count.
    QTest::qWait(50);
    EXPECT_EQ(fired, stoppedAt);

    // A timer that frees itself from its own handler.
    auto* once = new TTimer(Form);
    once->SetInterval(5);
    bool done = false;
    once->SetOnTimer([&](TObject*) {
        delete once;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 5000));
    // Six more intervals pass with the loop running, so a firing left over for the deleted timer
    // would show up here.
    QTest::qWait(30);
}

TEST_F(QtFormTest, PostedMessagesRunLaterInPostingOrderAndNotForGoneControls)
{
    auto* recorder = new TRecorder(Form);
    recorder->SetParent(Form);
    auto* gone = new TRecorder(Form);
    gone->SetParent(Form);
    // The handle is taken while the control exists, so the posting itself succeeds and the control
    // goes away with its message still queued.
    HWND goneHandle = gone->Handle();
    EXPECT_TRUE(PostMessageA(recorder->Handle(), WM_USER + 1, 0, 0));
    // This message sits between the recorder's two, so dropping it must not disturb the order of
    // the others.
    EXPECT_TRUE(PostMessageA(goneHandle, WM_USER + 9, 0, 0));
    EXPECT_TRUE(PostMessageA(recorder->Handle(), WM_USER + 2, 0, 0));
    delete gone;
    EXPECT_TRUE(recorder->Received.empty());  // nothing runs inside the posting call
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->Received.size() == 2; }, 5000));
    EXPECT_EQ(recorder->Received, (std::vector<UINT>{1, 2}));
    // The message to the deleted control must leave the queue as well, not wait there for a
    // receiver.
    EXPECT_EQ(Application->PostedMessageCount(), 0);
}

TEST_F(QtFormTest, ModalFormsEndWithTheirButtonsResultOrCancelWhenClosed)
{
    // The same dialog is built twice: once ended by its button, which gives mrOk, and once by
    // closing the window, which gives mrCancel.
    for (bool pressOk : {true, false}) {
        SCOPED_TRACE(pressOk ? "OK button" : "close box");
        auto* dialog = new TForm(nullptr);
        dialog->SetBorderStyle(bsDialog);
        dialog->SetBounds(0, 0, 300, 120);
        dialog->SetCaption("Properties");
        auto* ok = new TButton(dialog);
        ok->SetParent(dialog);
        ok->SetBounds(10, 80, 75, 25);
        ok->SetCaption("OK");
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        // The callback runs while ShowModal is blocking. findChild returns the first push button
        // it meets, which is enough because the dialog has just one.
        WhenActive<QWidget>([pressOk](QWidget* window) {
            EXPECT_EQ(window->windowTitle(), "Properties");
            if (pressOk)
                window->findChild<QPushButton*>()->click();
            else
                window->close();
        });
        EXPECT_EQ(dialog->ShowModal(), pressOk ? mrOk : mrCancel);
        EXPECT_FALSE(dialog->Visible());
        // Ending the modal loop hides the form but does not free it. It has no owner, so the test
        // deletes it.
        delete dialog;
        // Events left by the deleted window are handled before the next pass waits for a window of
        // its own.
        QApplication::processEvents();
    }
}

TEST_F(QtFormTest, EnterPressesTheDefaultButtonOfAModalForm)
{
    auto* dialog = new TForm(nullptr);
    dialog->SetBounds(0, 0, 300, 120);
    // Enter is sent to this edit and not to the button, so mrOk can come back only if the key is
    // passed on to the form's default button.
    auto* edit = new TEdit(dialog);
    edit->SetParent(dialog);
    edit->SetBounds(10, 10, 200, 22);
    auto* ok = new TButton(dialog);
    ok->SetParent(dialog);
    ok->SetBounds(10, 80, 75, 25);
    ok->SetDefault(true);
    ok->SetModalResult(mrOk);
    TQtBackend* backend = Backend.get();
    WhenActive<QWidget>(
        [backend, edit](QWidget*) { QTest::keyClick(backend->WidgetOf(edit), Qt::Key_Return); });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    delete dialog;
}

TEST_F(QtFormTest, HourglassIsQtsOverrideCursor)
{
    Screen->SetCursor(crHourGlass);
    // This stops the test on null, since the next line reads through the pointer.
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // A message box asked meanwhile shows the arrow, and the hourglass comes back after it.
    Qt::CursorShape duringBox = Qt::WaitCursor;
    // duringBox starts as the wait cursor, so the arrow expected below also proves that this
    // callback ran.
    WhenActive<QMessageBox>([&](QMessageBox* box) {
        duringBox = QApplication::overrideCursor()->shape();
        box->button(QMessageBox::Ok)->click();
    });
    Application->MessageBox("Text", "Caption", MB_OK);
    EXPECT_EQ(duringBox, Qt::ArrowCursor);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen->SetCursor(crDefault);
    // Null means that no override is left over, neither the hourglass nor the arrow the message
    // box put over it.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(QtFormTest, InstalledFontsAndTheDefaultFontComeFromQt)
{
    const QStringList families = QFontDatabase::families();
    // first() may not be called on an empty list, so the test stops here if Qt reports no fonts.
    ASSERT_FALSE(families.isEmpty());
    EXPECT_EQ(Screen->Fonts().Count(), families.size());
    EXPECT_GE(Screen->Fonts().IndexOf(FromQString(families.first())), 0);
    EXPECT_FALSE(Screen->DefaultFontName().empty());
}
