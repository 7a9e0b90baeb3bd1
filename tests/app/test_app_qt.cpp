// The viewer's main window in real Qt widgets over the live machine, offscreen: what a person
// sees when the program starts, pictures of the main pages saved under the build folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "platform/ui/qt/QtBackend.h"
#include "program/app/MainWindow.h"
#include "program/sysinfo/FileHelpers.h"

namespace {

// The condition is tried before the clock is read, so one that already holds returns at once.
// Otherwise qWait runs Qt's event loop for 10 ms between tries, which lets the window's own events
// make the condition true.
bool WaitFor(const std::function<bool()>& condition, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs) return false;
        QTest::qWait(10);
    }
    return true;
}

// The pids of `ps -e` that run a program (kernel threads have no executable and no node).
std::set<DWORD> UserProcessIds()
{
    std::set<DWORD> pids;
    FILE* ps = popen("ps -e -o pid=,args=", "r");
    if (!ps) return pids;
    char line[4096];
    while (fgets(line, sizeof line, ps)) {
        unsigned long pid = 0;
        char first = 0;
        // The blank before %c skips to the first character of the arguments: "17 [kworker/0:0]"
        // gives '[' and is left out, "1 /sbin/init" gives '/' and is kept. A line with a pid alone
        // converts one field and is left out too.
        if (sscanf(line, " %lu %c", &pid, &first) == 2 && first != '[')
            pids.insert(static_cast<DWORD>(pid));
    }
    pclose(ps);
    return pids;
}

// Still running, with an executable that can be named (a process whose image cannot be named
// gets no row).
bool AliveAndNamed(DWORD pid)
{
    char target[4096];
    // readlink writes no terminating zero, so target is not used as a string; the length alone
    // tells whether there is a name. The result is -1 when the process has ended or this user may
    // not read the link.
    return readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof target) > 0;
}

class MainWindowInQt : public ::testing::Test {
protected:
    TQtBackend Backend;
    std::unique_ptr<TfrmMainWindow> Window;
    std::set<DWORD> PsBeforeStart;  // what ps saw before the window read the processes

    void SetUp() override
    {
        // Taken before the window exists, so these processes were there when it read its own list.
        // The ps child stands in its own output, but pclose has waited for it to end, so
        // AliveAndNamed drops it.
        for (DWORD pid : UserProcessIds())
            if (AliveAndNamed(pid)) PsBeforeStart.insert(pid);
        TMainWindowServices services;
        services.CreateProvider = [] { return std::make_unique<TLocalPSAPI>(); };
        Window = std::make_unique<TfrmMainWindow>(nullptr, services);
        Window->Show();
        ASSERT_TRUE(WaitFor([this] { return Window->CurrentKind() == nkProcesses; }));
        QTest::qWait(50);
    }

    void TearDown() override { Window.reset(); }

    void Grab(const char* name)
    {
        // A maximised window has the size of a screen the offscreen platform does not have;
        // the pictures are taken at a fixed size.
        if (Window->WindowState() != wsNormal) {
            // The first picture in a test leaves the window normal, so later ones keep this size.
            // A test that checks the maximised state has to do so before its first Grab.
            Window->SetWindowState(wsNormal);
            Window->SetBounds(0, 0, 1280, 800);
        }
        QTest::qWait(100);
        QWidget* widget = Backend.WidgetOf(Window.get());
        ASSERT_NE(widget, nullptr);
        const QString file = QString(VT_GRAB_DIR) + "/" + name + ".png";
        const QPixmap picture = widget->grab();
        EXPECT_TRUE(picture.save(file)) << file.toStdString() << " " << widget->width() << "x"
                                        << widget->height() << " null=" << picture.isNull();
    }

    TTreeNode* Root(const std::string& caption)
    {
        TTreeNodes& nodes = Window->TreeView->Items();
        for (int i = 0; i < nodes.RootCount(); ++i)
            if (nodes.Root(i)->Text() == caption) return nodes.Root(i);
        return nullptr;
    }

    void SelectAndWait(TTreeNode* node, TNodeKind kind)
    {
        ASSERT_NE(node, nullptr);
        Window->TreeView->ClickNode(node);
        // The page may change some time after the click, so its rows are read only once
        // CurrentKind has the expected value.
        ASSERT_TRUE(WaitFor([&] { return Window->CurrentKind() == kind; }));
        QTest::qWait(50);
    }
};

}  // namespace

TEST_F(MainWindowInQt, OpensMaximisedWithTheProcessesOfPs)
{
    EXPECT_EQ(Window->Caption(), "NT Vantorel - (local)");
    QWidget* widget = Backend.WidgetOf(Window.get());
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->windowTitle().toStdString(), "NT Vantorel - (local)");
    EXPECT_TRUE(widget->windowState() & Qt::WindowMaximized);

    std::set<DWORD> listed;
    for (int i = 0; i < Window->DetailListView->Items().Count(); ++i)
        listed.insert(
            static_cast<DWORD>(std::stoul(Window->DetailListView->Items()[i]->SubItems()[0])));
    int checked = 0;
    // Only this direction is compared: the window may also list processes that started after ps
    // ran.
    for (DWORD pid : PsBeforeStart) {
        if (!AliveAndNamed(pid)) continue;  // ended meanwhile
        ++checked;
        EXPECT_TRUE(listed.count(pid)) << "pid " << pid << " of ps -e is not listed";
    }
    EXPECT_GT(checked, 0);
    EXPECT_TRUE(listed.count(static_cast<DWORD>(getpid())));
    Grab("processes");

    Window->pcDetails->SetActivePage(Window->tshPHierar);
    EXPECT_GT(Window->PHierarchyTV->Items().Count(), 0);
    Grab("hierarchy");
}

TEST_F(MainWindowInQt, OwnProcessExpandsToItsExecutableFirst)
{
    TTreeNode* processes = Root("Processes");
    Window->TreeView->ExpandNode(processes);
    TTreeNode* own = nullptr;
    for (int i = 0; i < processes->Count() && !own; ++i) {
        // The node's data holds an index into Processes(). The match is by pid because another
        // process may carry the same name.
        const auto* item = static_cast<const TIndexedTypedItem*>(processes->Item(i)->Data());
        if (Window->Processes()[static_cast<size_t>(item->Index)].Pid ==
            static_cast<DWORD>(getpid()))
            own = processes->Item(i);
    }
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Text(), "test_app_qt");
    Window->TreeView->ExpandNode(own);
    ASSERT_GT(own->Count(), 1);
    EXPECT_EQ(own->Item(0)->Text(), "test_app_qt");

    SelectAndWait(own, nkProcess);
    EXPECT_EQ(Window->DetailListView->Items()[0]->SubItems()[0], std::to_string(getpid()));
    bool libc = false;
    for (int i = 0; i < Window->ProcessDLLsListView->Items().Count(); ++i)
        libc = libc || Window->ProcessDLLsListView->Items()[i]->Caption().find("libc.so.6") !=
                           std::string::npos;
    EXPECT_TRUE(libc);
    EXPECT_GT(Window->EnvironmentListView->Items().Count(), 0);
    Grab("process");
    Window->pcDetails->SetActivePage(Window->tshProcessDLLs);
    Grab("process-dlls");
    Window->pcDetails->SetActivePage(Window->tshEnvironment);
    Grab("process-environment");
}

TEST_F(MainWindowInQt, UsedDLLsListsLibc)
{
    SelectAndWait(Root("Used DLLs"), nkUsedDLLs);
    bool libc = false;
    for (int i = 0; i < Window->DetailListView->Items().Count(); ++i) {
        const std::string& path = Window->DetailListView->Items()[i]->Caption();
        // The path must end in the name, which has 9 characters: for "/usr/lib/libc.so.6", 18
        // long, the comparison starts at 9. The size is tested first, since a shorter path would
        // make the unsigned subtraction wrap.
        libc = libc || (path.size() >= 9 && path.compare(path.size() - 9, 9, "libc.so.6") == 0);
    }
    EXPECT_TRUE(libc);
    Grab("used-dlls");
}

TEST_F(MainWindowInQt, AboutShowsTheVersionText)
{
    std::string text;
    std::string caption;
    // Armed before the menu choice because the message box holds ChooseByUser until it is closed.
    // The timer fires in the box's own event loop, copies the texts and accepts it. If no message
    // box is active, caption stays empty and the check below fails.
    QTimer::singleShot(200, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text().toStdString();
            caption = box->windowTitle().toStdString();
            box->grab().save(QString(VT_GRAB_DIR) + "/about.png");
            box->accept();
        }
    });
    Window->mnuHelpAbout->ChooseByUser();
    EXPECT_EQ(caption, "About");
    EXPECT_NE(text.find(GetOwnVersionText()), std::string::npos) << text;
}

int main(int argc, char** argv)
{
    // QApplication picks its platform when it is constructed, so the variable is set before that.
    // A value from the caller is kept, which lets the tests run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
