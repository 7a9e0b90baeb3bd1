// The kernel pages in the main window, headless, on the live machine: the window installs and
// opens the helper, a child's descriptors show on its Handles tab (the unnamed ones once the
// box is ticked), and the "NTOS Kernel" branch shows the service table.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/headless/HeadlessBackend.h"
#include "program/app/MainWindow.h"
#include "shared/LinuxServiceNames.h"
#include "test_handles_live_fixture.h"

namespace {

class WindowKernelPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0) GTEST_SKIP() << "the service manager and the helper need root";
        RunRoot.emplace(Run / "run");
        TMainWindowServices services;
        services.CreateProvider = [] { return std::make_unique<TLocalPSAPI>(); };
        services.InstallAndOpenDriver = [](const AnsiString&, HANDLE& handle) {
            DWORD error = 0;
            InstallAndOpenDriver(kDriverServiceName, VT_KVO_HELPER, handle, error);
        };
        services.RemoveDriverService = [] { RemoveDriverService(kDriverServiceName); };
        Window.reset(new TfrmMainWindow(nullptr, services));
        ASSERT_TRUE(Window->DriverAvailable());
        Window->Show();
        Backend.PumpMessages();
    }

    // The root folder with that caption, expanded.
    TTreeNode* Root(const AnsiString& caption)
    {
        TTreeNodes& nodes = Window->TreeView->Items();
        for (int i = 0; i < nodes.RootCount(); ++i)
            if (nodes.Root(i)->Text() == caption) {
                Window->TreeView->ExpandNode(nodes.Root(i));
                return nodes.Root(i);
            }
        return nullptr;
    }
    // The child of parent with that caption, or whose typed item has that index.
    static TTreeNode* Child(TTreeNode* parent, const AnsiString& caption)
    {
        for (int i = 0; parent && i < parent->Count(); ++i)
            if (parent->Item(i)->Text() == caption) return parent->Item(i);
        return nullptr;
    }
    TTreeNode* ProcessNode(pid_t pid)
    {
        TTreeNode* processes = Root("Processes");
        for (int i = 0; processes && i < processes->Count(); ++i) {
            const auto* item = static_cast<const TIndexedTypedItem*>(processes->Item(i)->Data());
            if (item && Window->Processes().at(size_t(item->Index)).Pid == DWORD(pid))
                return processes->Item(i);
        }
        return nullptr;
    }
    void Select(TTreeNode* node)
    {
        Window->TreeView->ClickNode(node);
        Backend.PumpMessages();
    }

    THeadlessBackend Backend;
    TTempFolder Run;
    std::optional<vlinux::ScopedRunRoot> RunRoot;  // outlives the window, which stops the helper
    std::unique_ptr<TfrmMainWindow> Window;
};

}  // namespace

// The tests of a program share one process when it runs whole: a window that moved the run root
// puts it back as it goes, so a later test's helper is found where it expects it.
TEST(WindowKernelPagesScope, PutsTheRunRootBack)
{
    SetUpAndTearDown<WindowKernelPages>();
    EXPECT_EQ(vlinux::RunRoot(), KVO_LINUX_RUN_ROOT);
}

TEST_F(WindowKernelPages, AChildsHandlesShowOnItsTab)
{
    const std::string known = Run / "held.txt";
    WriteText(known, "held");
    TDescriptorChild child(known);
    ASSERT_GT(child.Pid(), 0);
    ASSERT_GE(child.Descriptors().Event, 0);
    Window->mnuViewRefreshClick(nullptr);  // the child started after the first snapshot
    Backend.PumpMessages();

    TTreeNode* node = ProcessNode(child.Pid());
    ASSERT_NE(node, nullptr);
    Select(node);
    ASSERT_TRUE(Window->tshHandles->TabVisible());
    TCustomListView& list = *Window->HandlesListView;
    TListItem* file = HandleRowOf(list, child.Descriptors().File);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->SubItems().Get(0), "File");
    EXPECT_EQ(file->SubItems().Get(1), known);
    EXPECT_NE(HandleRowOf(list, child.Descriptors().Listener), nullptr);
    EXPECT_EQ(HandleRowOf(list, child.Descriptors().Event), nullptr);

    // Acts as a real click, which both ticks the box and runs the window's handler. The list is
    // read straight afterwards without pumping, so the redraw has to happen within the click.
    Window->chkShowUnnamed->ClickByUser();
    TListItem* event = HandleRowOf(list, child.Descriptors().Event);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->SubItems().Get(0), "EventFd");
    EXPECT_EQ(event->ImageIndex(), LINUX_OBJECT_TYPE_EVENTFD);
}

TEST_F(WindowKernelPages, TheKernelBranchShowsTheServiceTable)
{
    TTreeNode* kernel = Root("NTOS Kernel");
    ASSERT_NE(kernel, nullptr);
    TTreeNode* services = Child(kernel, "Service Descriptor Table");
    ASSERT_NE(services, nullptr);
    Select(services);
    TCustomListView& list = *Window->DetailListView;
    ASSERT_EQ(list.Items().Count(), int(LinuxServiceCount()));
    EXPECT_EQ(list.Items()[0]->Caption(), "00");
    EXPECT_EQ(list.Items()[0]->SubItems().Get(0), "read");
    EXPECT_EQ(list.Columns().Count(), 5);

    TTreeNode* idt = Child(kernel, "IDT");
    ASSERT_NE(idt, nullptr);
    Select(idt);
    // The whole table, or one row that says why it cannot be read.
    ASSERT_TRUE(list.Items().Count() == 1 || list.Items().Count() == 256);
    if (list.Items().Count() == 1) {
        EXPECT_EQ(list.Items()[0]->SubItems().Get(0).rfind("<the kernel", 0), 0u);
    }
}
