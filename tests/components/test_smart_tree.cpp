// The smart tree: lazy levels, the reports after mouse and keyboard changes, Refresh with its
// restored path, the bound list view and the ownership of node data.
#include "tests/components/TreeFixture.h"

#include <stdexcept>

namespace {

using Strings = std::vector<std::string>;

// Drives a lazily filled tree by mouse, by keyboard and from code, and compares which levels it
// asks for and which selections it reports. Opening reads the root level, and deeper levels are
// read when expanded or when a path is restored through them. A click is reported through a posted
// message, which PumpMessages runs, and a key press through a delay, which AdvanceClock lets pass;
// tests therefore choose which of the two may happen. Most tests begin with OpenAndSettle, after
// which the first root is selected and no report is left over.
class SmartTree : public SmartTreeFixture {};

TEST_F(SmartTree, StartsInactiveWithTheDocumentedDefaults)
{
    EXPECT_FALSE(Tree->Active());
    EXPECT_TRUE(Tree->AsyncUpdate());
    EXPECT_EQ(Tree->GetDelayTimeout(), 500);
    EXPECT_EQ(Tree->ListView(), nullptr);
    EXPECT_EQ(Tree->LastControlUsed(), lcMouse);
    EXPECT_FALSE(Tree->DelayTimer()->Enabled());
    EXPECT_EQ(Tree->Items().Count(), 0);
    EXPECT_TRUE(Requests.empty());
}

TEST_F(SmartTree, OpenReadsTheRootLevelWithPlaceholdersAndReportsTheFirstRoot)
{
    Tree->Open();
    EXPECT_TRUE(Tree->Active());
    // The whole map is compared, so a request for any level below the root would fail here too.
    EXPECT_EQ(Requests, (std::map<std::string, int>{{"", 1}}));
    ASSERT_EQ(Tree->Items().RootCount(), 4);
    EXPECT_EQ(Tree->Items().Root(3)->Count(), 0);
    // The first three roots have children still to be read. Each gets one child with its own text
    // and null data, so that it can be expanded before its level is known.
    for (int i = 0; i < 3; ++i) {
        TTreeNode* root = Tree->Items().Root(i);
        ASSERT_EQ(root->Count(), 1) << root->Text();
        EXPECT_EQ(root->Item(0)->Text(), root->Text());  // the placeholder
        EXPECT_EQ(root->Item(0)->Data(), nullptr);
    }
    EXPECT_EQ(Tree->Selected(), Tree->Items().Root(0));
    EXPECT_TRUE(Reports.empty()) << "reported before the posted message ran";
    Backend.PumpMessages();
    EXPECT_EQ(ReportedNodes(), Strings{"Processes"});
}

TEST_F(SmartTree, ALevelIsAskedForOnceWhenFirstExpanded)
{
    OpenAndSettle();
    TTreeNode* processes = Node("Processes\\");
    Tree->ExpandNode(processes);
    EXPECT_TRUE(processes->Expanded());
    ASSERT_EQ(processes->Count(), 4);
    EXPECT_EQ(processes->Item(0)->Text(), "init");
    EXPECT_EQ(processes->Item(1)->Count(), 1);  // "bash" with its placeholder
    EXPECT_EQ(processes->Item(2)->Count(), 0);
    Tree->CollapseNode(processes);
    Tree->ExpandNode(processes);
    // Collapsing keeps the level that was read, so the second expansion does not ask again.
    EXPECT_EQ(Requests["Processes\\"], 1);

    TTreeNode* empty = Node("Empty\\");
    Tree->ExpandNode(empty);
    EXPECT_EQ(empty->Count(), 0);
    EXPECT_FALSE(empty->HasChildren());
    // An empty level has to be remembered as read. Going by the number of children would ask again
    // here, since the placeholder is gone and nothing replaced it.
    Tree->ExpandNode(empty);
    EXPECT_EQ(Requests["Empty\\"], 1);
    EXPECT_EQ(DeletionsWithoutData, 2);  // the two placeholders replaced
    EXPECT_TRUE(Reports.empty());
}

TEST_F(SmartTree, AClickReportsOnceAfterItsHandling)
{
    OpenAndSettle();
    TTreeNode* drivers = Node("Drivers\\");
    Tree->ClickNode(drivers);
    EXPECT_EQ(Tree->Selected(), drivers);
    EXPECT_TRUE(Reports.empty());
    EXPECT_TRUE(Tree->AsyncPending());
    EXPECT_EQ(Backend.PumpMessages(), 1);
    EXPECT_EQ(ReportedNodes(), Strings{"Drivers"});
    EXPECT_EQ(Backend.PumpMessages(), 0);
    // Passing well beyond the 500 ms delay shows that the click did not start the keyboard timer
    // as well.
    Backend.AdvanceClock(5000);
    EXPECT_EQ(Reports.size(), 1u);
}

TEST_F(SmartTree, ClicksKeepAtMostOneMessageInFlight)
{
    OpenAndSettle();
    Tree->ClickNode(Node("Drivers\\"));
    Tree->ClickNode(Node("Empty\\"));
    // The second change comes while the message is pending: it is reported at once.
    EXPECT_EQ(Application->PostedMessageCount(), 1);
    EXPECT_EQ(ReportedNodes(), Strings{"Empty"});
    Backend.PumpMessages();
    // The message posted by the first click still runs and reports the selection it finds by then,
    // so "Empty" comes twice and "Drivers" not at all.
    EXPECT_EQ(ReportedNodes(), (Strings{"Empty", "Empty"}));
    EXPECT_FALSE(Tree->AsyncPending());
}

TEST_F(SmartTree, WithoutAsyncUpdateAClickReportsDuringItsHandling)
{
    OpenAndSettle();
    Tree->SetAsyncUpdate(false);
    Tree->ClickNode(Node("Drivers\\"));
    EXPECT_EQ(ReportedNodes(), Strings{"Drivers"});
    EXPECT_EQ(Backend.PumpMessages(), 0);
    EXPECT_EQ(Reports.size(), 1u);
}

TEST_F(SmartTree, KeyPressesInQuickSuccessionGiveOneReportAfterTheDelay)
{
    OpenAndSettle();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) Backend.AdvanceClock(400);
        Tree->PressKey(VK_DOWN);
    }
    const uint64_t lastKey = Backend.Now();
    EXPECT_EQ(Tree->Selected(), Node("Kernel\\"));  // from Processes past Drivers and Empty
    EXPECT_EQ(Tree->LastControlUsed(), lcKeyboard);
    EXPECT_EQ(Backend.PumpMessages(), 0);
    Backend.AdvanceClock(499);
    EXPECT_TRUE(Reports.empty());
    Backend.AdvanceClock(1);
    ASSERT_EQ(ReportedNodes(), Strings{"Kernel"});
    EXPECT_EQ(Reports[0].At, lastKey + 500);
    Backend.AdvanceClock(3000);
    EXPECT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Backend.RunningTimerCount(), 0);
}

TEST_F(SmartTree, AKeyThenAClickGiveOneReport)
{
    OpenAndSettle();
    Tree->PressKey(VK_DOWN);
    Backend.AdvanceClock(200);
    // The click comes 200 ms into the delay begun by the key. It has to call that delay off, or
    // the timer would add a second report of "Empty" during the 2000 ms below.
    Tree->ClickNode(Node("Empty\\"));
    EXPECT_EQ(Tree->LastControlUsed(), lcMouse);
    Backend.PumpMessages();
    Backend.AdvanceClock(2000);
    EXPECT_EQ(ReportedNodes(), Strings{"Empty"});
}

TEST_F(SmartTree, AnyKeyMakesTheNextChangeKeyboardMade)
{
    OpenAndSettle();
    Tree->PressKey('A');  // moves nothing
    // Set from code, yet treated as keyboard-made because a key was the last input. No message is
    // posted, and the report waits for the delay.
    Tree->SetSelected(Node("Drivers\\"));
    EXPECT_EQ(Backend.PumpMessages(), 0);
    Backend.AdvanceClock(500);
    EXPECT_EQ(ReportedNodes(), Strings{"Drivers"});
}

TEST_F(SmartTree, AZeroDelayLeavesKeyboardChangesUnreported)
{
    OpenAndSettle();
    Tree->SetDelayTimeout(0);
    Tree->PressKey(VK_DOWN);
    Backend.AdvanceClock(10000);
    EXPECT_TRUE(Reports.empty());
    // Refresh reports by itself, without the timer, so the move to "Drivers" made by the key is
    // reported only now.
    Tree->Refresh();
    EXPECT_EQ(ReportedNodes(), Strings{"Drivers"});
}

TEST_F(SmartTree, AReportCarriesTheSelectionOfItsOwnMoment)
{
    OpenAndSettle();
    Tree->ClickNode(Node("Drivers\\"));
    Tree->SetAsyncUpdate(false);
    Tree->PressKey(VK_DOWN);  // keyboard-made: waits for the timer
    // The message posted by the click outlives the switching off of AsyncUpdate. It reads the
    // selection when it runs, by which time the key has moved from "Drivers" to "Empty". The clock
    // stands still, so the timer adds nothing.
    Backend.PumpMessages();
    EXPECT_EQ(ReportedNodes(), Strings{"Empty"});
}

TEST_F(SmartTree, NodePathsAreTheTextsFromTheRootEachFollowedByABackslash)
{
    EXPECT_EQ(Tree->GetCurrentNodePath(), "");
    OpenAndSettle();
    EXPECT_EQ(Tree->GetCurrentNodePath(), "Processes\\");
    Tree->ExpandNode(Node("Processes\\"));
    TTreeNode* bash = Node("Processes\\bash\\");
    Tree->ExpandNode(bash);
    Tree->SetSelected(bash->Item(1));
    EXPECT_EQ(Tree->GetCurrentNodePath(), "Processes\\bash\\ld.so\\");
}

TEST_F(SmartTree, RestoringAPathFollowsItAsFarAsItLeads)
{
    const struct {
        const char* Path;
        const char* Selected;  // path of the selected node afterwards
    } cases[] = {
        {"", "Drivers\\"},  // no components: unchanged
        {"Processes\\bash\\ld.so\\", "Processes\\bash\\ld.so\\"},
        {"Processes\\bash\\ld.so", "Processes\\bash\\ld.so\\"},  // no trailing separator
        {"Processes\\bash\\", "Processes\\bash\\"},              // the first of two "bash"
        {"Processes\\gone\\", "Processes\\init\\"},              // first child of the deepest
        {"Processes\\bash\\gone\\", "Processes\\bash\\libc.so.6\\"},
        {"Processes\\sshd\\gone\\", "Processes\\sshd\\"},  // a leaf keeps the selection
        {"Empty\\gone\\", "Empty\\"},                      // a level that turned out empty
        {"Gone\\Processes\\", "Drivers\\"},                // first component gone: unchanged
        {"processes\\", "Drivers\\"},                      // texts compare exactly
        {"Drivers\rloop\\", "Drivers\\loop\\"},            // a CR inside a text splits it
    };
    for (const auto& c : cases) {
        Tree->Close();
        Tree->Open();
        Tree->SetSelected(Node("Drivers\\"));
        Tree->RestoreCurrentNodeByPath(c.Path);
        EXPECT_EQ(PathOf(Tree->Selected()), c.Selected) << '"' << c.Path << '"';
    }
    // Of two siblings with the same text the first is taken, here the one with children.
    Tree->RestoreCurrentNodeByPath("Processes\\bash\\");
    EXPECT_EQ(Tree->Selected()->Index(), 1);
    Tree->SetSelected(Node("Processes\\bash\\")->GetNextSibling());
    Tree->RestoreCurrentNodeByPath(Tree->GetCurrentNodePath());
    EXPECT_EQ(Tree->Selected()->Index(), 1);
}

TEST_F(SmartTree, RefreshRestoresThePathAndReportsExactlyOnce)
{
    OpenAndSettle();
    Tree->ExpandNode(Node("Processes\\"));
    Tree->ClickNode(Node("Processes\\sshd\\"));
    Backend.PumpMessages();
    Reports.clear();
    const int changesBefore = Changes;

    // The root level is read a second time, and "Processes" too, because the restored path leads
    // through it. The report is made before Refresh returns: no message is pumped before the
    // check.
    Tree->Refresh();
    EXPECT_EQ(ReportedNodes(), Strings{"sshd"});
    EXPECT_GT(Changes, changesBefore) << "OnChange fires during Refresh too";
    EXPECT_EQ(Requests[""], 2);
    EXPECT_EQ(Requests["Processes\\"], 2);
    EXPECT_FALSE(Tree->Items().Updating());
    EXPECT_FALSE(Tree->Refreshing());

    // The selected process has gone: the first process is selected.
    Folders["Processes\\"] = {"init", "cron"};
    Tree->Refresh();
    EXPECT_EQ(PathOf(Tree->Selected()), "Processes\\init\\");
    // Neither a pending message nor a timer may add to the one report each Refresh has made.
    Backend.PumpMessages();
    Backend.AdvanceClock(2000);
    EXPECT_EQ(ReportedNodes(), (Strings{"sshd", "init"}));
}

TEST_F(SmartTree, RefreshOfANeverOpenedTreeOpensItAndReportsTheFirstRoot)
{
    Tree->Refresh();
    EXPECT_TRUE(Tree->Active());
    // The check follows the pumping, so a direct report and a posted one together would show up as
    // two.
    Backend.PumpMessages();
    EXPECT_EQ(ReportedNodes(), Strings{"Processes"});
}

TEST_F(SmartTree, RefreshStillReportsWhenAHandlerRaises)
{
    OpenAndSettle();
    auto reading = Tree->OnGetSubFolders;
    Tree->OnGetSubFolders = [](TObject*, TTreeNode*, TFolderList*) {
        throw std::runtime_error("unreadable");
    };
    // The raise happens while the root level is being read. The exception must reach the caller,
    // but only after the refreshing state and the update bracket are ended and the report is made.
    EXPECT_THROW(Tree->Refresh(), std::runtime_error);
    EXPECT_FALSE(Tree->Refreshing());
    EXPECT_FALSE(Tree->Items().Updating());
    EXPECT_EQ(ReportedNodes(), Strings{""});  // the tree is empty: nothing selected
    Tree->OnGetSubFolders = reading;
    // No node was selected, so there is no path to restore and the first root is taken.
    Tree->Refresh();
    EXPECT_EQ(ReportedNodes(), (Strings{"", "Processes"}));
}

TEST_F(SmartTree, CloseFreesEveryNodesDataOnceAndReportsNothing)
{
    OpenAndSettle();
    Tree->ExpandNode(Node("Processes\\"));
    Tree->ExpandNode(Node("Processes\\bash\\"));
    // Four roots, four processes and the two children of the first "bash" make 10. Placeholders
    // carry no data and do not count.
    EXPECT_EQ(LiveData.size(), 10u);
    Tree->Close();
    EXPECT_FALSE(Tree->Active());
    EXPECT_EQ(Tree->Items().Count(), 0);
    EXPECT_TRUE(LiveData.empty());
    Backend.PumpMessages();
    Backend.AdvanceClock(1000);
    EXPECT_TRUE(Reports.empty());
    // The rest goes with the tree itself (see TearDown).
    Tree->Open();
    Tree->ExpandNode(Node("Drivers\\"));
}

TEST_F(SmartTree, ChangesWhileInactiveAreNotReported)
{
    OpenAndSettle();
    Tree->Close();
    EXPECT_EQ(Backend.PumpMessages(), 0);
    // Called directly, since a closed tree has no node left to click. Being inactive must be
    // enough to hold the report back.
    Tree->FolderChanged();
    EXPECT_TRUE(Reports.empty());
}

TEST_F(SmartTree, ActivationStoredInAFormWaitsForItsLoadingToEnd)
{
    TForm form(nullptr);
    form.BeginLoading();
    TSmartTreeView* tree = new TSmartTreeView(&form);
    // The fixture's own tree goes first, so that its handlers and records serve only the new tree,
    // which the form owns.
    Tree.reset();
    Wire(*tree);
    tree->OnGetSubFolders = [this](TObject*, TTreeNode* Node, TFolderList* List) {
        ++Requests[PathOf(Node)];
        List->AddItem("Only", new TFolderData{"Only\\"}, false);
        // This handler enters its data in LiveData itself. The entry just added is number 0, as it
        // is the only one in the list.
        LiveData.insert(static_cast<TFolderData*>(List->GetItem(0)->Data));
    };
    // While the form is loading, the value is only stored: no level is read until EndLoading
    // applies it.
    tree->SetActive(true);
    EXPECT_FALSE(tree->Active());
    EXPECT_TRUE(Requests.empty());
    form.EndLoading();
    EXPECT_TRUE(tree->Active());
    EXPECT_EQ(Requests[""], 1);
    EXPECT_EQ(tree->Items().Count(), 1);
}

TEST_F(SmartTree, ACancelledLabelEditNamesTheNode)
{
    OpenAndSettle();
    std::vector<TTreeNode*> cancelled;
    Tree->OnCancelEdit = [&](TObject*, TTreeNode* Node) { cancelled.push_back(Node); };
    TTreeNode* drivers = Node("Drivers\\");
    const AnsiString text = "renamed";
    // A text pointer means the edit was accepted, a null pointer that it was cancelled; only the
    // latter calls OnCancelEdit.
    Tree->EndLabelEdit(drivers, &text);
    EXPECT_TRUE(cancelled.empty());
    Tree->EndLabelEdit(drivers, nullptr);
    EXPECT_EQ(cancelled, std::vector<TTreeNode*>{drivers});
}

TEST_F(SmartTree, ABoundListViewIsRefilledAndUnboundWhenItGoes)
{
    auto list = std::make_unique<TSmartListView>(nullptr);
    list->OnGetFileList = [](TObject*, TTreeNode* Node, TFileList* Files) {
        Files->AddItem(Node->Text() + " 1", nullptr);
        Files->AddItem(Node->Text() + " 2", Node);
    };
    // Bound before the tree is opened, so the report of the first root already fills the list.
    Tree->SetListView(list.get());
    OpenAndSettle();
    ASSERT_EQ(list->Items().Count(), 2);
    EXPECT_EQ(list->Items()[0]->Caption(), "Processes 1");
    EXPECT_EQ(list->Items()[1]->Data(), Node("Processes\\"));

    Tree->ClickNode(Node("Drivers\\"));
    Backend.PumpMessages();
    EXPECT_EQ(list->Items()[0]->Caption(), "Drivers 1");
    EXPECT_EQ(ReportedNodes(), Strings{"Drivers"});

    // The list goes while the tree lives on. The tree must drop its pointer, because the next
    // report would otherwise refill a destroyed list.
    list.reset();
    EXPECT_EQ(Tree->ListView(), nullptr);
    Tree->ClickNode(Node("Empty\\"));
    Backend.PumpMessages();
    EXPECT_EQ(ReportedNodes(), (Strings{"Drivers", "Empty"}));
}

TEST_F(SmartTree, AListViewOfTheSameFormIsUnboundWhenItGoes)
{
    TForm form(nullptr);
    auto* tree = new TSmartTreeView(&form);
    auto* list = new TSmartListView(&form);
    tree->SetListView(list);
    // Here tree and list have the same owner, unlike the ownerless list above, and the tree must
    // still learn that the list has gone.
    delete list;
    EXPECT_EQ(tree->ListView(), nullptr);
}

}  // namespace
