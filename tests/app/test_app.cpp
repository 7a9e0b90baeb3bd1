// The main window over recorded replies: the tree, the pages, the commands.
#include "tests/app/MainWindowFixture.h"

#include <unistd.h>

#include "program/app/PropertyDlg.h"
#include "program/app/TreeImages.h"
#include "program/sysinfo/FileHelpers.h"
#include "program/components/WaitCursor.h"
#include "program/sysinfo/ThrowLastError.h"
#include "tests/support/AsUser.h"

using Strings = std::vector<std::string>;

namespace {

// The tree keeps an untyped pointer per node, so this cast holds only for nodes whose Data is a
// TTypedItem. Neither the node nor the result is checked for null. Callers that need an index cast
// the result further down, to TIndexedTypedItem.
const TTypedItem* ItemOf(const TTreeNode* node)
{
    return static_cast<const TTypedItem*>(node->Data());
}

// Takes the root level alone, in tree order, so a comparison with its result checks the order of
// the branches as well as which of them exist.
Strings RootCaptions(TCustomTreeView* tree)
{
    Strings captions;
    for (int i = 0; i < tree->Items().RootCount(); ++i)
        captions.push_back(tree->Items().Root(i)->Text());
    return captions;
}

// The hierarchy as indented lines, "  " per level.
void Outline(const TTreeNode* node, int level, Strings& lines)
{
    // Two blanks per level: a root gets none and its child gets two, which is how "  9 - cron"
    // comes to stand under "1 - init".
    lines.push_back(std::string(static_cast<size_t>(level) * 2, ' ') + node->Text());
    // Depth first, the parent before its children and siblings in tree order. A wrong parent or a
    // wrong order among siblings therefore both change the list of lines.
    for (int i = 0; i < node->Count(); ++i) Outline(node->Item(i), level + 1, lines);
}

}  // namespace

// ---- start, root level and tabs by driver state

TEST_F(MainWindowFixture, StartsWithProcessesSelectedAndTheLocalCaption)
{
    OpenWindow();
    EXPECT_EQ(Window->Caption(), "NT Vantorel - (local)");
    EXPECT_EQ(Window->BaseCaption(), "NT Vantorel");
    EXPECT_EQ(Window->WindowState(), wsMaximized);
    ASSERT_NE(Window->TreeView->Selected(), nullptr);
    EXPECT_EQ(Window->TreeView->Selected()->Text(), "Processes");
    EXPECT_EQ(Window->CurrentKind(), nkProcesses);
    EXPECT_EQ(Window->pcDetails->ActivePage(), Window->tshGeneral);
    EXPECT_EQ(VisibleTabs(), (Strings{"General info", "Processes hierarchy"}));
    // Named processes in NameLess order, each with its pid, owner and description.
    EXPECT_EQ(Captions(Window->DetailListView),
              (Strings{"/vt/bin/bash", "/vt/bin/cat", "/vt/sbin/cron", "/vt/a/init",
                       "/vt/bin/sleep", "/vt/sbin/sshd", "/vt/bin/vim"}));
    // Cells are joined with "|", so the bar at the end stands for an empty description. Expected
    // rows elsewhere end in bars for the same reason.
    EXPECT_EQ(Rows(Window->DetailListView)[0], "/vt/bin/bash|200|host\\user|");
    EXPECT_EQ(Window->DetailListView->Items()[0]->ImageIndex(), tiProcess);
    // The Processes category is selected here, not a process, so there is nothing to kill.
    // ProcessPageRowsAndParentRules checks the same two controls enabled once a process node is
    // selected.
    EXPECT_FALSE(Window->btnKillProcess->Enabled());
    EXPECT_FALSE(Window->mnuObjectKillProcess->Enabled());
}

TEST_F(MainWindowFixture, RootLevelAndProcessTabsFollowTheDriverState)
{
    struct Case {
        bool DriverOpens;
        Strings Roots;
        Strings ProcessTabs;
    };
    const Case cases[] = {
        {false,
         {"Processes", "Used DLLs", "Device drivers"},
         {"General info", "Process DLLs", "Environment"}},
        {true,
         {"Processes", "Used DLLs", "Device drivers", "NTOS Kernel"},
         {"General info", "Process DLLs", "Handles", "Environment"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.DriverOpens ? "with the driver" : "without the driver");
        // Each pass records the machine anew and opens its own window. DriverOpens has to be set
        // before OpenWindow, because the root level and the tabs are checked right after it.
        RecordMachine();
        DriverOpens = c.DriverOpens;
        OpenWindow();
        EXPECT_EQ(Window->DriverAvailable(), c.DriverOpens);
        EXPECT_EQ(RootCaptions(Window->TreeView), c.Roots);
        // The tabs depend on the kind of the selected node, so a process has to be selected before
        // they are compared. The Handles tab is expected only with the driver.
        Select(ProcessNode("bash"));
        EXPECT_EQ(VisibleTabs(), c.ProcessTabs);
        Window.reset();
        EXPECT_EQ(DriverRemovals, c.DriverOpens ? 2 : 1);
    }
}

TEST_F(MainWindowFixture, KernelBranchHasTheTwoTablesAndTheBlankPage)
{
    DriverOpens = true;
    OpenWindow();
    TTreeNode* kernel = Root("NTOS Kernel");
    ASSERT_NE(kernel, nullptr);
    EXPECT_NE(Child(kernel, "IDT"), nullptr);
    // An ASSERT and not an EXPECT: it leaves the test at once on a wrong count, so that Item(1)
    // below is not read from a shorter list.
    ASSERT_EQ(kernel->Count(), 2);
    EXPECT_EQ(kernel->Item(1)->Text(), "Service Descriptor Table");
    Select(kernel);
    EXPECT_EQ(Rows(Window->DetailListView), (Strings{"This page is intentionally left blank :)"}));
    EXPECT_EQ(Window->DetailListView->Items()[0]->ImageIndex(), tiNone);
    // The blank page still has one column, with an empty caption, which gives a list of one empty
    // string and not an empty list.
    EXPECT_EQ(ColumnCaptions(Window->DetailListView), (Strings{""}));
    EXPECT_FALSE(Window->DetailListView->ColumnClick());
    // Closed folder selected or not, for the kernel branch; categories open when selected.
    EXPECT_EQ(Window->TreeView->NodeSelectedIndex(kernel), tiFolder);
    EXPECT_EQ(Window->TreeView->NodeSelectedIndex(Root("Processes")), tiFolderOpen);
    EXPECT_EQ(Window->TreeView->NodeImageIndex(Root("Processes")), tiFolder);
}

TEST_F(MainWindowFixture, MenusAndToolbarAsDesigned)
{
    OpenWindow();
    struct MenuCase {
        TMenuItem* Item;
        const char* Caption;
        TShortCut Key;
        bool Enabled;
        bool Visible;
    };
    TfrmMainWindow& w = *Window;
    // The table holds pointers to the window's own items, so it is built after OpenWindow and is
    // valid while that window lives. A Key of 0 means no shortcut. The popup's Kill item is
    // enabled even now, with no process selected, unlike the one in the Object menu;
    // ContextMenuFollowsTheSelectedNode shows that the popup as a whole is held back instead.
    const MenuCase menus[] = {
        {w.mnuComputer, "&Computer", 0, true, true},
        {w.mnuComputerConnect, "Co&nnect...", VK_F3, false, true},
        {w.N2, "-", 0, true, true},
        {w.mnuComputerExit, "E&xit", 0, true, true},
        {w.mnuObject, "&Object", 0, true, true},
        {w.mnuObjectKillProcess, "&Kill process", 0, false, true},
        {w.mnuView, "&View", 0, true, true},
        {w.mnuViewRefresh, "&Refresh", VK_F5, true, true},
        {w.mnuTools, "&Tools", 0, true, false},
        {w.mnuSysModalMes, "&System modal message boxes", 0, false, true},
        {w.mnuHelp, "&Help", 0, true, true},
        {w.mnuHelpAbout, "&About", VK_F1, true, true},
        {w.mnuProcessKillPopup, "&Kill", 0, true, true},
    };
    for (const MenuCase& m : menus) {
        SCOPED_TRACE(m.Caption);
        EXPECT_EQ(m.Item->Caption(), m.Caption);
        EXPECT_EQ(m.Item->ShortCut(), m.Key);
        EXPECT_EQ(m.Item->Enabled(), m.Enabled);
        EXPECT_EQ(m.Item->Visible(), m.Visible);
    }
    EXPECT_EQ(w.ModulePopupMenu->Items()->Count(), 0);
    EXPECT_EQ(w.__dummyPopup->Items()->Count(), 0);

    struct ButtonCase {
        TControl* Control;
        int Left;
        const char* Hint;
        bool Visible;
    };
    // Hidden controls keep their places. The positions grow by 23 after a button and by 6 after a
    // separator: 0, 23, 29, 52, 75, 81. Kill process thus stays at 29 although Connect and the
    // separator before it are invisible. Changing a width moves each Left after it.
    const ButtonCase buttons[] = {
        {w.btnConnect, 0, "connect|Connect to remote host", false},
        {w.ToolbarSep972, 23, "", false},
        {w.btnKillProcess, 29, "Kill process", true},
        {w.btnRefresh, 52, "Refresh", true},
        {w.ToolbarSep971, 75, "", true},
        {w.btnAbout, 81, "About", true},
    };
    for (const ButtonCase& b : buttons) {
        // The name identifies the failing control because the separators have empty hints.
        SCOPED_TRACE(b.Control->Name());
        EXPECT_EQ(b.Control->Parent(), w.Toolbar971);
        EXPECT_EQ(b.Control->Left(), b.Left);
        EXPECT_EQ(b.Control->Hint(), b.Hint);
        EXPECT_EQ(b.Control->Visible(), b.Visible);
    }
    EXPECT_FALSE(w.btnConnect->Enabled());
    EXPECT_EQ(w.btnAbout->Width(), 23);
    EXPECT_EQ(w.btnAbout->Height(), 22);
    EXPECT_EQ(w.TreeImageList->Count(), 8);
    EXPECT_EQ(w.HandlesImageListNT4->Count(), 24);
    EXPECT_EQ(w.TreeView->Width(), 247);
    EXPECT_EQ(ColumnCaptions(w.EnvironmentListView), (Strings{"Variable", "Value"}));
}

// ---- tree children and images

TEST_F(MainWindowFixture, ProcessNodeListsItsExecutableFirstAlsoUnderADLL)
{
    OpenWindow();
    TTreeNode* bash = ProcessNode("bash");
    ASSERT_NE(bash, nullptr);
    // Called for its effect, with the result dropped: the children of the node are read straight
    // after it. The same call stands before the other places that count or index the children of a
    // process node.
    Child(bash, "");
    Strings modules;
    for (int i = 0; i < bash->Count(); ++i) modules.push_back(bash->Item(i)->Text());
    EXPECT_EQ(modules, (Strings{"bash", "libc.so.6", "libm.so.6"}));
    EXPECT_EQ(Window->TreeView->NodeImageIndex(bash), tiProcess);
    EXPECT_EQ(Window->TreeView->NodeImageIndex(bash->Item(0)), tiModule);

    // The path here is library, then a process that uses it, then the modules of that process. The
    // node for bash under libc is a different node from the one under Processes, but it is of the
    // same kind and must get the same three children.
    TTreeNode* libc = Child(Root("Used DLLs"), "libc.so.6");
    ASSERT_NE(libc, nullptr);
    TTreeNode* bashUnderDLL = Child(libc, "bash");
    ASSERT_NE(bashUnderDLL, nullptr);
    EXPECT_NE(Child(libc, "vim"), nullptr);
    Child(bashUnderDLL, "");
    ASSERT_EQ(bashUnderDLL->Count(), 3);
    EXPECT_EQ(bashUnderDLL->Item(0)->Text(), "bash");
    EXPECT_EQ(ItemOf(bashUnderDLL)->Kind, nkProcess);
}

TEST_F(MainWindowFixture, UnnamedModuleShowsTheMissingImage)
{
    // Set before the window opens, so that the window meets the unreadable name on its first
    // reading. The provider's processes are keyed by pid, 500 being vim, and Modules[1] is the
    // entry after the executable.
    Provider->Processes[500].Modules[1].NamesReadable = false;
    OpenWindow();
    TTreeNode* vim = ProcessNode("vim");
    Child(vim, "");
    ASSERT_EQ(vim->Count(), 2);
    EXPECT_EQ(Window->TreeView->NodeImageIndex(vim->Item(1)), tiMissing);
    EXPECT_EQ(Window->TreeView->NodeSelectedIndex(vim->Item(1)), 5);
}

// ---- columns rebuilt only when the kind changes

TEST_F(MainWindowFixture, ColumnsAreRebuiltOnlyWhenTheKindChanges)
{
    OpenWindow();
    TTreeNode* bash = ProcessNode("bash");
    TTreeNode* vim = ProcessNode("vim");
    Select(bash);
    EXPECT_EQ(ColumnCaptions(Window->DetailListView), (Strings{"Property", "Value"}));
    // Taken after bash is selected, so the columns built for its page are already in the count.
    // Moving to vim keeps the kind and must add nothing, while moving to a driver must add
    // something; how many changes a rebuild makes is left open.
    const int before = Backend.ChangeCount(Window->DetailListView, TUIChange::Columns);
    Select(vim);
    EXPECT_EQ(Backend.ChangeCount(Window->DetailListView, TUIChange::Columns), before);
    Select(Child(Root("Device drivers"), "ext4"));
    EXPECT_GT(Backend.ChangeCount(Window->DetailListView, TUIChange::Columns), before);
    EXPECT_EQ(Window->CurrentKind(), nkDriver);
}

TEST_F(MainWindowFixture, HiddenActiveTabFallsBackToGeneralInfo)
{
    OpenWindow();
    // The hierarchy tab belongs to the Processes category and the Environment tab to a single
    // process. Each half of the test activates a tab that the next selection hides, so the
    // fallback is checked in both directions.
    Window->pcDetails->SetActivePage(Window->tshPHierar);
    Select(ProcessNode("bash"));
    EXPECT_EQ(Window->pcDetails->ActivePage(), Window->tshGeneral);
    Window->pcDetails->SetActivePage(Window->tshEnvironment);
    Select(Root("Processes"));
    EXPECT_EQ(Window->pcDetails->ActivePage(), Window->tshGeneral);
    EXPECT_EQ(VisibleTabs(), (Strings{"General info", "Processes hierarchy"}));
}

// ---- General info rows

TEST_F(MainWindowFixture, ProcessPageRowsAndParentRules)
{
    OpenWindow();
    struct Case {
        const char* Process;
        const char* ParentRow;
    };
    // The name follows the pid, after two blanks, only if the process now holding that id can be
    // the parent. Process 500 is running, as vim, yet cat's row shows the bare number because vim
    // started later than its supposed child.
    const Case cases[] = {
        {"bash", "Parent process|1  (init)"},
        {"sleep", "Parent process|208"},  // the parent has ended
        {"cat", "Parent process|500"},    // 500 is a newer process that reused the id
        {"sshd", "Parent process|1  (init)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Process);
        Select(ProcessNode(c.Process));
        // Stops the test before row 1 is read if the page has the wrong number of rows.
        ASSERT_EQ(Window->DetailListView->Items().Count(), 7);
        EXPECT_EQ(Rows(Window->DetailListView)[1], c.ParentRow);
    }
    // The loop ended on sshd, so bash has to be selected again before its whole page is compared.
    Select(ProcessNode("bash"));
    EXPECT_EQ(Rows(Window->DetailListView),
              (Strings{"Process id|200", "Parent process|1  (init)", "Full image name|/vt/bin/bash",
                       "Owner|host\\user", "Cmd line|bash -l --norc", "Description|",
                       "Default hard error mode|" + FormatHardErrorMode(0)}));
    EXPECT_EQ(Window->DetailListView->Items()[0]->ImageIndex(), tiProperty);
    // Property rows have no typed item behind them, unlike the rows of the Process DLLs tab. Code
    // that handles a row must allow for a null Data before it casts.
    EXPECT_EQ(Window->DetailListView->Items()[0]->Data(), nullptr);
    EXPECT_FALSE(Window->DetailListView->ColumnClick());
    EXPECT_TRUE(Window->btnKillProcess->Enabled());
    EXPECT_TRUE(Window->mnuObjectKillProcess->Enabled());
}

TEST_F(MainWindowFixture, DriverModuleAndDLLPages)
{
    OpenWindow();
    Select(Root("Device drivers"));
    EXPECT_EQ(ColumnCaptions(Window->DetailListView),
              (Strings{"Driver", "Full Image Name", "Image Base", "Description"}));
    EXPECT_EQ(Rows(Window->DetailListView)[0],
              "ext4|/lib/modules/ext4.ko|" + FormatAddress(0xffffffffc0000000) + "|");

    Select(Child(Root("Device drivers"), "vmlinux"));
    const Strings driverRows = Rows(Window->DetailListView);
    ASSERT_EQ(driverRows.size(), 4u);
    EXPECT_EQ(driverRows[0], "Full image name|/boot/vmlinux");
    EXPECT_EQ(driverRows[1], "Image base|0xffffffff81000000");
    // "Image size|" is 11 characters, ten for the caption and one for the bar, so this checks that
    // the row is there and leaves its value open.
    EXPECT_EQ(driverRows[2].substr(0, 11), "Image size|");
    EXPECT_EQ(driverRows[3], "Description|");

    TTreeNode* bash = ProcessNode("bash");
    // Selecting the module below bash gives the module's own page. Its size is written in groups
    // of three digits with a blank after the number as well, hence "9 000 " in the expected row.
    Select(Child(bash, "libc.so.6"));
    EXPECT_EQ(Window->CurrentKind(), nkModule);
    EXPECT_EQ(Rows(Window->DetailListView),
              (Strings{"Full image name|/vt/lib/libc.so.6", "Load base|0x00007f0000100000",
                       "Entry point|0x00007f0000100100", "Image size|9 000 ", "Description|"}));

    Select(Root("Used DLLs"));
    EXPECT_EQ(ColumnCaptions(Window->DetailListView),
              (Strings{"Full Image Name", "Refs", "Description"}));
    const Strings dllRows = Rows(Window->DetailListView);
    // Searched for and not read at a fixed index, because the first row can be the notice that
    // only the user's own processes are counted. The 2 is the number of processes that use libc,
    // bash and vim.
    EXPECT_NE(std::find(dllRows.begin(), dllRows.end(), "/vt/lib/libc.so.6|2|"), dllRows.end());
}

TEST_F(MainWindowFixture, DLLPageShowsLoadAddressZeroWhenTheModuleIsMissing)
{
    OpenWindow();
    // The node is fetched while vim still lists libc. The Index of the item below it is a position
    // in the window's Processes(), not a pid, and it leads to the record whose module name is then
    // changed.
    TTreeNode* libc = Child(Root("Used DLLs"), "libc.so.6");
    // vim no longer lists libc under that name by the time its page is shown.
    Window
        ->Processes()[static_cast<size_t>(
            static_cast<const TIndexedTypedItem*>(ItemOf(Child(libc, "vim")))->Index)]
        .Modules[1]
        .FullName = "/vt/lib/other.so";
    // The page is filled by this selection, after the name was changed. The row for vim stays,
    // since the tree still has it under libc, but no module matches any more and the address comes
    // out as zero.
    Select(libc);
    EXPECT_EQ(ColumnCaptions(Window->DetailListView),
              (Strings{"Process", "Load address", "Description"}));
    EXPECT_EQ(Rows(Window->DetailListView),
              (Strings{"/vt/bin/bash|0x00007f0000100000|", "/vt/bin/vim|0x0000000000000000|"}));
}

// ---- process tabs

TEST_F(MainWindowFixture, ProcessDLLsTabSkipsTheExecutable)
{
    OpenWindow();
    Select(ProcessNode("bash"));
    EXPECT_EQ(ColumnCaptions(Window->ProcessDLLsListView),
              (Strings{"Full Dll Name", "Load base", "Size", "Description"}));
    EXPECT_EQ(Rows(Window->ProcessDLLsListView),
              (Strings{"/vt/lib/libc.so.6|0x00007f0000100000|9 000 |",
                       "/vt/lib/libm.so.6|0x00007f0000200000|10 000 |"}));
    const auto* item = static_cast<const TIndexedTVItemWithParent*>(
        Window->ProcessDLLsListView->Items()[0]->Data());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Kind, nkModule);
    // Index counts in the full module list of the process, where the executable is entry 0. The
    // first row of the tab is therefore module 1, and a row number must not be used in place of
    // this index.
    EXPECT_EQ(item->Index, 1);
}

// A module list that could not be made shows one row that says why, not an empty tab: a
// kernel thread has no address space, another user's process cannot be opened.
TEST_F(MainWindowFixture, AnEmptyProcessDLLsTabSaysWhy)
{
    // Both processes are added before OpenWindow so that the first enumeration finds them. Their
    // names are set by hand, and ProcessNode looks them up by those names below.
    TRecordedProcess& kernelThread = Provider->AddProcess(2, "/unused", 0);
    kernelThread.Modules.clear();
    kernelThread.HasShownName = true;
    kernelThread.ShownName = kernelThread.ShownFullName = "[kthreadd]";
    TRecordedProcess& refused = Provider->AddProcess(7, "/vt/sbin/other", 0x400000);
    // This alone makes the second case differ in its reason: the process has a name to show but
    // cannot be opened, so its row says that and not that there is no address space.
    refused.FullAccess = false;
    refused.HasShownName = true;
    refused.ShownName = "other";
    refused.ShownFullName = "/vt/sbin/other";
    OpenWindow();
    const struct {
        const char* Process;
        std::string Row;
    } cases[] = {
        {"[kthreadd]", std::string(ModuleListPlaceholder(ERROR_PARTIAL_COPY)) + "|||"},
        {"other", "<cannot open process>|||"},
    };
    // The tab has four columns and the reason stands in the first, so the expected row ends in
    // three bars. Comparing the whole list also proves that there is exactly one row, and the null
    // Data marks it as no module.
    for (const auto& c : cases) {
        Select(ProcessNode(c.Process));
        EXPECT_EQ(Rows(Window->ProcessDLLsListView), Strings{c.Row}) << c.Process;
        EXPECT_EQ(Window->ProcessDLLsListView->Items()[0]->Data(), nullptr);
        EXPECT_EQ(Window->ProcessDLLsListView->Items()[0]->ImageIndex(), tiMissing);
    }
    // The case above takes its expected text from the same function and would pass with any
    // wording. This line fixes the wording itself.
    EXPECT_EQ(ModuleListPlaceholder(ERROR_PARTIAL_COPY),
              std::string("<no address space: a kernel thread, or a process that has ended>"));
}

// An ordinary user's Used DLLs page counts only the processes it can read, and says so in its
// first row; root's lists the libraries alone.
TEST_F(MainWindowFixture, UsedDLLsSayWhenOnlyTheUsersOwnProcessesAreCounted)
{
    // Opens a window on each call, so before a second call the old window has to be closed and the
    // machine recorded again. front() needs at least one row on the page.
    const auto firstRow = [this] {
        OpenWindow();
        Select(Root("Used DLLs"));
        return Rows(Window->DetailListView).front();
    };
    // The account that runs the tests decides what can be checked. An ordinary user sees the
    // notice straight away and the test ends there; root checks its own page first and then
    // repeats the step as another user.
    if (geteuid() != 0) {
        // rfind with position 0 can match only at the very start, so this is a test for the
        // prefix.
        EXPECT_EQ(firstRow().rfind("<only your own processes are counted", 0), 0u);
        return;
    }
    EXPECT_EQ(firstRow(), "/vt/lib/libc.so.6|2|");
    Window.reset();
    RecordMachine();
    // The outcome comes back as a number, 0 if the notice was the first row and 1 if not, and is
    // compared out here. The window is closed inside the call, under the same user that opened it.
    EXPECT_EQ(AsUser(kNobodyUid,
                     [&] {
                         const bool told = firstRow() ==
                                           "<only your own processes are counted: other users' "
                                           "libraries need root (start Vantorel with sudo)>||";
                         Window.reset();
                         return told ? 0 : 1;
                     }),
              0);
}

// Each row shows the first value of its name; on Linux names that differ by case are other
// variables, each with its own value.
TEST_F(MainWindowFixture, EnvironmentTabTakesTheFirstValueOfEachName)
{
    OpenWindow();
    // An entry that starts with "=" or contains none gets an empty first column and its whole text
    // as the value. Two such rows are expected, so the empty name does not count as a repeated
    // one.
    Select(ProcessNode("bash"));
    EXPECT_EQ(Rows(Window->EnvironmentListView),
              (Strings{"Path|x", "PATH|y", "|=C:=C:\\dir", "|NOEQUALS"}));
    EXPECT_EQ(Window->EnvironmentListView->Items()[0]->ImageIndex(), tiProperty);
    // Selected after bash on purpose: the tab must be emptied for vim, or the variables of bash
    // would be left standing.
    Select(ProcessNode("vim"));
    EXPECT_EQ(Window->EnvironmentListView->Items().Count(), 0);
}

TEST_F(MainWindowFixture, HierarchyHasPlaceholdersAndAscendingSiblings)
{
    OpenWindow();
    Strings lines;
    TTreeNodes& nodes = Window->PHierarchyTV->Items();
    for (int i = 0; i < nodes.RootCount(); ++i) Outline(nodes.Root(i), 0, lines);
    // Siblings are ordered by number, 9 before 10, which a text order would turn round. Process
    // 500 appears twice: as vim below init, and as a terminated root that holds cat, whose real
    // parent had that id earlier.
    EXPECT_EQ(lines, (Strings{"1 - init", "  9 - cron", "  10 - sshd", "  200 - bash",
                              "  500 - vim", "208<process already terminated>", "  300 - sleep",
                              "500<process already terminated>", "  400 - cat"}));
    // Count covers the nodes of all levels, while RootCount above covers the roots alone. Nodes
    // without children are passed over because there is nothing to expand.
    for (int i = 0; i < nodes.Count(); ++i) {
        if (nodes[i]->HasChildren()) {
            EXPECT_TRUE(nodes[i]->Expanded()) << nodes[i]->Text();
        }
    }
    EXPECT_EQ(Window->PHierarchyTV->NodeImageIndex(nodes.Root(0)), tiProcess);
    EXPECT_EQ(Window->PHierarchyTV->NodeImageIndex(nodes.Root(1)), tiMissing);
    EXPECT_EQ(Window->PHierarchyTV->NodeSelectedIndex(nodes.Root(1)), 5);
}

// ---- commands

TEST_F(MainWindowFixture, KillAnsweredNoDoesNothing)
{
    OpenWindow();
    Select(ProcessNode("bash"));
    // The answer is queued before the command, because the question is asked and answered inside
    // the call that chooses the menu item.
    Backend.MessageBoxAnswers.push_back(IDNO);
    Window->mnuObjectKillProcess->ChooseByUser();
    ASSERT_EQ(Backend.MessageBoxes.size(), 1u);
    EXPECT_EQ(Backend.MessageBoxes[0].Text, "Do you really want to kill this process?");
    EXPECT_EQ(Backend.MessageBoxes[0].Caption, "Vantorel");
    // 0x124 is MB_YESNO (0x4), MB_ICONQUESTION (0x20) and MB_DEFBUTTON2 (0x100) together, so No is
    // the default button.
    EXPECT_EQ(Backend.MessageBoxes[0].Flags, 0x124u);
    EXPECT_TRUE(Provider->Terminated.empty());
    EXPECT_EQ(Window->TreeView->Selected()->Text(), "bash");
}

TEST_F(MainWindowFixture, KillAnsweredYesRefreshesAndSelectsTheFirstProcess)
{
    OpenWindow();
    Select(ProcessNode("bash"));
    // Opening the window has already enumerated the processes, so the refresh is shown by growth
    // over this count and not by the count itself.
    const int enumerations = Provider->Calls("EnumProcessIds");
    Backend.MessageBoxAnswers.push_back(IDYES);
    Window->btnKillProcess->ClickByUser();
    Backend.PumpMessages();
    EXPECT_EQ(Provider->Terminated, (std::vector<DWORD>{200}));
    EXPECT_GT(Provider->Calls("EnumProcessIds"), enumerations);
    ASSERT_NE(Window->TreeView->Selected(), nullptr);
    // With bash gone, cat is the first in name order. The parent is checked as well, since process
    // nodes also stand below the libraries.
    EXPECT_EQ(Window->TreeView->Selected()->Text(), "cat");
    EXPECT_EQ(Window->TreeView->Selected()->Parent(), Root("Processes"));
    EXPECT_EQ(Rows(Window->DetailListView)[0], "Process id|400");
    EXPECT_TRUE(Window->btnKillProcess->Enabled());
    EXPECT_EQ(Backend.MessageBoxes.size(), 1u);
}

TEST_F(MainWindowFixture, FailedKillShowsTheErrorAndDoesNotRefresh)
{
    Provider->Processes[200].Terminable = false;
    OpenWindow();
    Select(ProcessNode("bash"));
    const int enumerations = Provider->Calls("EnumProcessIds");
    Backend.MessageBoxAnswers.push_back(IDYES);
    Window->mnuObjectKillProcess->ChooseByUser();
    ASSERT_EQ(Backend.MessageBoxes.size(), 2u);
    // The expected text is produced by ThrowLastError itself, so the wording of the system message
    // is not copied here. SetLastError comes directly before it because a call in between could
    // replace the error code.
    std::string expected;
    try {
        SetLastError(ERROR_ACCESS_DENIED);
        ThrowLastError("Cannot terminate process");
    } catch (const Exception& e) {
        expected = e.Message();
    }
    EXPECT_EQ(Backend.MessageBoxes[1].Text, expected);
    EXPECT_EQ(Backend.MessageBoxes[1].Flags & MB_ICONERROR, MB_ICONERROR);
    // An unchanged count means that the failed kill started no refresh, so the process that is
    // still running stays selected.
    EXPECT_EQ(Provider->Calls("EnumProcessIds"), enumerations);
    EXPECT_EQ(Window->TreeView->Selected()->Text(), "bash");
}

TEST_F(MainWindowFixture, ShortCutsRefreshAndShowAbout)
{
    OpenWindow();
    const int enumerations = Provider->Calls("EnumProcessIds");
    Window->PressKey(VK_F5);
    Backend.PumpMessages();
    EXPECT_GT(Provider->Calls("EnumProcessIds"), enumerations);
    EXPECT_EQ(Window->TreeView->Selected()->Text(), "Processes");

    Window->PressKey(VK_F3);  // Connect is disabled
    EXPECT_TRUE(Backend.MessageBoxes.empty());
    Window->PressKey(VK_F1);
    ASSERT_EQ(Backend.MessageBoxes.size(), 1u);
    EXPECT_EQ(Backend.MessageBoxes[0].Caption, "About");
    EXPECT_EQ(Backend.MessageBoxes[0].Flags, MB_OK | MB_ICONINFORMATION);
    EXPECT_NE(Backend.MessageBoxes[0].Text.find(GetOwnVersionText()), std::string::npos);
}

TEST_F(MainWindowFixture, ContextMenuFollowsTheSelectedNode)
{
    OpenWindow();
    Select(Child(Root("Device drivers"), "ext4"));
    // The right click does not move the selection, and it is the selection that decides. A click
    // on bash with a driver selected shows no menu, while a click on a driver with bash selected
    // shows the process menu.
    Window->TreeView->ClickNode(ProcessNode("bash"), mbRight);
    EXPECT_TRUE(Backend.Popups.empty());  // the driver is still selected
    EXPECT_EQ(Window->PopupPoint(), TPoint(0, 0));

    Select(ProcessNode("bash"));
    Window->TreeView->ClickNode(Child(Root("Device drivers"), "ext4"), mbRight);
    ASSERT_EQ(Backend.Popups.size(), 1u);
    EXPECT_EQ(Backend.Popups[0].Menu, Window->ProcessPopupMenu);
    EXPECT_EQ(Window->PopupPoint(), TPoint(0, 0));
}

TEST_F(MainWindowFixture, SortingEachPageByEachKind)
{
    OpenWindow();
    // Processes: PID (decimal) puts 9 before 10; a second click gives the same order.
    Window->DetailListView->ClickColumn(1);
    Strings pids;
    for (const std::string& row : Rows(Window->DetailListView))
        pids.push_back(
            row.substr(row.find('|') + 1, row.find('|', row.find('|') + 1) - row.find('|') - 1));
    EXPECT_EQ(pids, (Strings{"1", "9", "10", "200", "300", "400", "500"}));
    const Strings once = Rows(Window->DetailListView);
    Window->DetailListView->ClickColumn(1);
    EXPECT_EQ(Rows(Window->DetailListView), once);
    Window->DetailListView->ClickColumn(0);
    // A click on this column compares the full text, so the directory counts and /vt/a/init comes
    // first. The order on opening goes by the name without its directory and starts with bash.
    EXPECT_EQ(Captions(Window->DetailListView).front(), "/vt/a/init");

    // Drivers: image base (hexadecimal).
    Select(Root("Device drivers"));
    Window->DetailListView->ClickColumn(2);
    // 0xffffffff81000000 is below 0xffffffffc0000000, so vmlinux moves ahead of ext4, the reverse
    // of the order in which the page opens.
    EXPECT_EQ(Captions(Window->DetailListView), (Strings{"vmlinux", "ext4"}));

    // Process DLLs: size (grouped decimal) puts 9 000 before 10 000; environment by value.
    Select(ProcessNode("bash"));
    Window->ProcessDLLsListView->ClickColumn(2);
    EXPECT_EQ(Captions(Window->ProcessDLLsListView),
              (Strings{"/vt/lib/libc.so.6", "/vt/lib/libm.so.6"}));
    Window->ProcessDLLsListView->ClickColumn(1);
    EXPECT_EQ(Captions(Window->ProcessDLLsListView).front(), "/vt/lib/libc.so.6");
    Window->EnvironmentListView->ClickColumn(1);
    // Sorted by value, "=" comes before the letters, so the entry without a name moves to the top.
    EXPECT_EQ(Rows(Window->EnvironmentListView).front(), "|=C:=C:\\dir");
    // The property page does not sort.
    const Strings properties = Rows(Window->DetailListView);
    Window->DetailListView->ClickColumn(0);
    EXPECT_EQ(Rows(Window->DetailListView), properties);

    // Used DLLs: refs (decimal).
    Select(Root("Used DLLs"));
    Window->DetailListView->ClickColumn(1);
    EXPECT_EQ(Rows(Window->DetailListView).back(), "/vt/lib/libc.so.6|2|");
}

TEST_F(MainWindowFixture, PropertyDialogFromCmdLineAndNothingFromADriverPage)
{
    OpenWindow();
    Select(ProcessNode("bash"));
    AnsiString shownName, shownValue;
    // The action runs while the dialog is open, so it must be queued before the double click. It
    // copies both texts out and then closes the dialog with Return. The cast to a reference throws
    // if some other form was opened.
    Backend.ModalActions.push_back([&](TCustomForm& form) {
        auto& dialog = dynamic_cast<TfrmPropertyDlg&>(form);
        shownName = dialog.edName->Text();
        shownValue = dialog.edValue->Text();
        dialog.PressKey(VK_RETURN);
    });
    // Row 4 is the command line, after process id, parent, image name and owner. A new row placed
    // before it would shift this index.
    Window->DetailListView->DoubleClickItem(Window->DetailListView->Items()[4]);
    EXPECT_EQ(shownName, "Cmd line");
    EXPECT_EQ(shownValue, "bash -l --norc");
    EXPECT_EQ(Backend.ModalCaptions, (Strings{"Property"}));

    Select(Child(Root("Device drivers"), "ext4"));
    Window->DetailListView->DoubleClickItem(Window->DetailListView->Items()[0]);
    EXPECT_EQ(Backend.ModalCaptions.size(), 1u);
}

TEST_F(MainWindowFixture, EveryTypedItemIsReleased)
{
    // Run under the address sanitizer this shows leaks; here it must not crash on the way out.
    OpenWindow();
    // Moves through a module page and another process, then refreshes, so that items are released
    // both when the tree is rebuilt and when the window closes.
    Select(Child(ProcessNode("bash"), "libc.so.6"));
    Select(ProcessNode("vim"));
    Window->mnuViewRefresh->ChooseByUser();
    Backend.PumpMessages();
    EXPECT_EQ(Window->TreeView->Selected()->Text(), "vim");
    Window.reset();
    EXPECT_EQ(DriverRemovals, 1);
}

TEST_F(MainWindowFixture, KernelPagesAndHandlesSortByTheirKinds)
{
    // The kernel pages' rows come from the helper; rows put in by hand show the compare kinds
    // of their columns.
    DriverOpens = true;
    OpenWindow();
    struct Case {
        const char* Node;  // under "NTOS Kernel"; empty: the Handles tab of bash
        int Column;
        Strings Texts;  // the column's texts before sorting (other columns "x")
        Strings Sorted;
    };
    // Each list of texts sorts differently as plain text.
    const Case cases[] = {
        {"IDT", 0, {"1F", "A", "100", "2"}, {"2", "A", "1F", "100"}},  // hex
        {"IDT",
         2,
         {"10:FFFF", "8:FFFFFFFF", "10:1"},
         {"8:FFFFFFFF", "10:1", "10:FFFF"}},                                              // sel:off
        {"Service Descriptor Table", 3, {"12", "8", "100"}, {"8", "12", "100"}},          // decimal
        {"Service Descriptor Table", 2, {"0x10", "0xC", "0x9"}, {"0x9", "0xC", "0x10"}},  // 0x hex
        {"", 0, {"1A", "9", "100"}, {"9", "1A", "100"}},                                  // hex
    };
    // Worked through for the first case: 2, A, 1F and 100 are 2, 10, 31 and 256 as hexadecimal
    // numbers, while text order would give 100, 1F, 2, A. In the second, 8:FFFFFFFF leads because
    // the selector is compared before the offset.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Node) + " column " + std::to_string(c.Column));
        TCustomListView* list = Window->HandlesListView;
        if (*c.Node) {
            Select(Child(Root("NTOS Kernel"), c.Node));
            list = Window->DetailListView;
        } else {
            Select(ProcessNode("bash"));
        }
        // Done after Select, which fills the page itself; clearing any earlier would leave its own
        // rows among those put in by hand.
        list->Items().Clear();
        const int columns = list->Columns().Count();
        for (const std::string& text : c.Texts) {
            TListItem* item = list->Items().Add();
            item->SetCaption(c.Column == 0 ? text : "x");
            // Column 0 is the caption and column n is SubItems()[n - 1]. Each row is filled to the
            // full width, so that the sorted column has a cell in it.
            for (int s = 1; s < columns; ++s) item->SubItems().Add(s == c.Column ? text : "x");
        }
        list->ClickColumn(c.Column);
        Strings texts;
        for (int i = 0; i < list->Items().Count(); ++i)
            texts.push_back(c.Column == 0 ? list->Items()[i]->Caption()
                                          : list->Items()[i]->SubItems()[c.Column - 1]);
        EXPECT_EQ(texts, c.Sorted);
    }
}

TEST_F(MainWindowFixture, AFailingPageIsReportedAndLeavesTheViewsUsable)
{
    OpenWindow();
    TTreeNode* bash = ProcessNode("bash");
    // Switched on after the window is open and the node is found, so the failure strikes while the
    // page of bash is being filled.
    Provider->FailModules = true;
    Select(bash);
    ASSERT_EQ(Backend.MessageBoxes.size(), 1u);
    EXPECT_EQ(Backend.MessageBoxes[0].Text, "modules cannot be listed");
    // An exception that skips an EndUpdate would leave a list in its updating state, in which it
    // no longer repaints. The hierarchy and the nesting count of the wait cursor are checked for
    // the same kind of leftover.
    for (TCustomListView* list : {Window->DetailListView, Window->ProcessDLLsListView,
                                  Window->HandlesListView, Window->EnvironmentListView})
        EXPECT_FALSE(list->Items().Updating()) << list->Name();
    EXPECT_FALSE(Window->PHierarchyTV->Items().Updating());
    EXPECT_EQ(TWaitCursor::NestingCount(), 0);
    EXPECT_EQ(Screen->Cursor(), crDefault);

    Provider->FailModules = false;
    Select(ProcessNode("vim"));
    EXPECT_EQ(Rows(Window->DetailListView)[0], "Process id|500");
}

TEST_F(MainWindowFixture, TheLowerLayersShowTheWindowsHourglassWhileTheWindowExists)
{
    OpenWindow();
    {
        // The inner block ends the scope, so the cursor can be checked both during the work and
        // after it.
        TBusyScope snapshot;
        EXPECT_EQ(Screen->Cursor(), crHourGlass);
        EXPECT_EQ(TWaitCursor::NestingCount(), 1);
    }
    EXPECT_EQ(Screen->Cursor(), crDefault);

    Window.reset();
    {
        // With the window gone the same scope must leave cursor and nesting count alone: the link
        // between the two lasts no longer than the window.
        TBusyScope snapshot;
        EXPECT_EQ(Screen->Cursor(), crDefault);
        EXPECT_EQ(TWaitCursor::NestingCount(), 0);
    }
}
