// The tree view's behaviour that derived trees rely on: deletion events, the expansion query,
// the input hooks running before the selection moves, synchronous change events, sorting and
// the label-edit notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TreeNotify.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

// A derived tree that records what its overridden hooks saw.
class TProbeTree : public TCustomTreeView {
public:
    explicit TProbeTree(TComponent* owner) : TCustomTreeView(owner) {}

    // Test handlers also write here, so hooks and events appear in one common order.
    std::vector<std::string> Log;
    // Text of the selection (or "-") when each hook ran.
    std::string SelectionText() const { return Selected() ? Selected()->Text() : "-"; }

    bool CanExpand(TTreeNode* Node) override
    {
        Log.push_back("CanExpand " + Node->Text() +
                      (Node->Expanded() ? " expanded" : " collapsed"));
        if (LazyChildren.count(Node->Text())) {
            Node->DeleteChildren();
            for (const std::string& child : LazyChildren[Node->Text()])
                Items().AddChild(Node, child);
        }
        return TCustomTreeView::CanExpand(Node);
    }
    void Change(TTreeNode* Node) override
    {
        Log.push_back("Change " + std::string(Node ? Node->Text() : "-"));
        TCustomTreeView::Change(Node);
    }
    std::map<std::string, std::vector<std::string>> LazyChildren;

protected:
    void WMKeyDown(TWMKeyDown& Message) override
    {
        Log.push_back("KeyHook sel=" + SelectionText());
        TCustomTreeView::WMKeyDown(Message);
    }
    void WMLButtonDown(TWMLButtonDown& Message) override
    {
        Log.push_back("LButtonHook sel=" + SelectionText());
        TCustomTreeView::WMLButtonDown(Message);
    }
    void WMRButtonDown(TWMRButtonDown& Message) override
    {
        Log.push_back("RButtonHook sel=" + SelectionText());
        TCustomTreeView::WMRButtonDown(Message);
    }
    void CNNotify(TWMNotify& Message) override
    {
        if (Message.NMHdr->code == TVN_ENDLABELEDITA) {
            auto* info = reinterpret_cast<NMTVDISPINFOA*>(Message.NMHdr);
            TTreeNode* node = (info->item.mask & TVIF_PARAM)
                                  ? reinterpret_cast<TTreeNode*>(info->item.lParam)
                                  : Items().GetNode(info->item.hItem);
            Log.push_back(std::string(info->item.pszText ? "EditEnd " : "EditCancel ") +
                          node->Text());
        }
        TCustomTreeView::CNNotify(Message);
    }
};

struct TreeFixture : ::testing::Test {
    THeadlessBackend backend;
    TForm form{nullptr};
    TProbeTree* tree = new TProbeTree(&form);

    // A
    //   A1
    //   A2
    //     A2a
    // B
    // C
    //   C1
    void SetUp() override
    {
        tree->SetParent(&form);
        TTreeNode* a = tree->Items().AddChild(nullptr, "A");
        tree->Items().AddChild(a, "A1");
        TTreeNode* a2 = tree->Items().AddChild(a, "A2");
        tree->Items().AddChild(a2, "A2a");
        tree->Items().AddChild(nullptr, "B");
        TTreeNode* c = tree->Items().AddChild(nullptr, "C");
        tree->Items().AddChild(c, "C1");
    }
    TTreeNode* Find(const std::string& text)
    {
        for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Text() == text) return n;
        return nullptr;
    }
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (TTreeNode* n = tree->Items().GetFirstNode(); n; n = n->GetNext())
            texts.push_back(n->Text());
        return texts;
    }
};

TEST_F(TreeFixture, NodesKeepOrderParentsAndDepthFirstIndex)
{
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "A1", "A2", "A2a", "B", "C", "C1"}));
    EXPECT_EQ(tree->Items().Count(), 7);
    // The index counts depth first from 0 across all levels: A, A1, A2, A2a gives 3.
    EXPECT_EQ(tree->Items().Item(3)->Text(), "A2a");
    EXPECT_EQ(Find("A2a")->Parent(), Find("A2"));
    EXPECT_EQ(Find("A")->Parent(), nullptr);
    EXPECT_EQ(Find("A2a")->Level(), 2);
    // Only direct children count: A has three descendants but two children.
    EXPECT_EQ(Find("A")->Count(), 2);
    EXPECT_EQ(Find("A")->Item(1), Find("A2"));
    EXPECT_EQ(Find("A1")->GetNextSibling(), Find("A2"));
    EXPECT_EQ(Find("C")->GetPrevSibling(), Find("B"));
    EXPECT_EQ(Find("A2a")->AbsoluteIndex(), 3);
    EXPECT_TRUE(Find("C")->HasChildren());
    EXPECT_FALSE(Find("B")->HasChildren());
    // With seven nodes the last index is 6; one past it throws instead of returning null.
    EXPECT_THROW(tree->Items().Item(7), Exception);
}

// Each way of removing nodes fires OnDeletion exactly once per removed node.
TEST_F(TreeFixture, DeletionFiresOncePerNode)
{
    struct Case {
        const char* name;
        std::function<void(TreeFixture&)> remove;
        std::vector<std::string> deleted;
        std::vector<std::string> left;
    };
    const std::vector<Case> cases = {
        {"Delete subtree",
         [](TreeFixture& f) { f.Find("A")->Delete(); },
         {"A", "A1", "A2", "A2a"},
         {"B", "C", "C1"}},
        {"Items.Delete leaf",
         [](TreeFixture& f) { f.tree->Items().Delete(f.Find("B")); },
         {"B"},
         {"A", "A1", "A2", "A2a", "C", "C1"}},
        {"DeleteChildren",
         [](TreeFixture& f) { f.Find("A")->DeleteChildren(); },
         {"A1", "A2", "A2a"},
         {"A", "B", "C", "C1"}},
        {"Clear",
         [](TreeFixture& f) { f.tree->Items().Clear(); },
         {"A", "A1", "A2", "A2a", "B", "C", "C1"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        tree->Items().Clear();
        SetUp();
        std::map<std::string, int> seen;
        tree->OnDeletion = [&](TObject*, TTreeNode* node) {
            ++seen[node->Text()];
            // A handler that deletes the node again (or its parent) changes nothing.
            node->Delete();
        };
        c.remove(*this);
        tree->OnDeletion = nullptr;
        std::vector<std::string> deleted;
        for (auto& [text, count] : seen) {
            EXPECT_EQ(count, 1) << text;
            deleted.push_back(text);
        }
        std::vector<std::string> expected = c.deleted;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(deleted, expected);
        EXPECT_EQ(Texts(), c.left);
        EXPECT_EQ(tree->Items().Count(), static_cast<int>(c.left.size()));
    }
}

TEST_F(TreeFixture, DeletionEventSeesChildrenFirstWithTextAndData)
{
    int payload = 7;
    // The address serves as a mark: the star in the log shows that the data pointer is still set
    // when the event fires.
    Find("A2a")->SetData(&payload);
    std::vector<std::string> order;
    tree->OnDeletion = [&](TObject*, TTreeNode* node) {
        order.push_back(node->Text() + (node->Data() == &payload ? "*" : ""));
    };
    Find("A")->Delete();
    tree->OnDeletion = nullptr;
    // Children go before their parent at each level: A1, then A2a before A2, and A last.
    EXPECT_EQ(order, (std::vector<std::string>{"A1", "A2a*", "A2", "A"}));
}

TEST(TreeDestruction, DestroyingTheTreeFiresDeletionButNoChange)
{
    THeadlessBackend backend;
    int deletions = 0, changes = 0;
    {
        TForm form(nullptr);
        auto* tree = new TTreeView(&form);
        TTreeNode* root = tree->Items().AddChild(nullptr, "root");
        tree->Items().AddChild(root, "child");
        // Selecting before OnChange is set keeps this change out of the count. The selected node
        // is then destroyed with the tree, and no change may be reported for it.
        tree->SetSelected(root);
        tree->OnDeletion = [&](TObject*, TTreeNode*) { ++deletions; };
        tree->OnChange = [&](TObject*, TTreeNode*) { ++changes; };
    }
    EXPECT_EQ(deletions, 2);
    EXPECT_EQ(changes, 0);
}

TEST_F(TreeFixture, DeletingTheSelectionMovesItAndReportsTheChange)
{
    struct Case {
        const char* selected;
        const char* deleted;
        const char* after;  // "-": none
    };
    const Case cases[] = {
        {"A1", "A1", "A2"},   // next sibling
        {"A2a", "A2", "A1"},  // the selection inside the deleted subtree: previous sibling
        {"C1", "C1", "C"},    // no sibling: the parent
        {"A2a", "A", "B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        tree->Items().Clear();
        SetUp();
        // Selecting A2a also opens its ancestors, and both happen before the handler is set, so
        // only the change caused by the deletion is recorded.
        tree->SetSelected(Find(c.selected));
        std::vector<std::string> changes;
        tree->OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n ? n->Text() : "-"); };
        Find(c.deleted)->Delete();
        tree->OnChange = nullptr;
        // One report for the whole deletion: removing A takes four nodes away, but the selection
        // goes straight from A2a to B.
        EXPECT_EQ(changes, std::vector<std::string>{c.after});
        EXPECT_EQ(tree->Selected() ? tree->Selected()->Text() : "-", c.after);
    }
    tree->SetSelected(Find("B"));
    std::vector<TTreeNode*> changes;
    tree->OnChange = [&](TObject*, TTreeNode* n) { changes.push_back(n); };
    // The last case left B, C and C1. Clearing them reports one change to null and does not pass
    // the selection from node to node.
    tree->Items().Clear();
    EXPECT_EQ(changes, std::vector<TTreeNode*>{nullptr});
    EXPECT_EQ(tree->Selected(), nullptr);
}

TEST_F(TreeFixture, CanExpandIsAskedBeforeTheNodeExpandsAndMayRefillIt)
{
    tree->LazyChildren["C"] = {"C-x", "C-y"};
    tree->OnExpanded = [&](TObject*, TTreeNode* n) {
        tree->Log.push_back("Expanded " + n->Text());
    };
    tree->ExpandNode(Find("C"));
    EXPECT_EQ(tree->Log, (std::vector<std::string>{"CanExpand C collapsed", "Expanded C"}));
    EXPECT_TRUE(Find("C")->Expanded());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"A", "A1", "A2", "A2a", "B", "C", "C-x", "C-y"}));

    // Expanding an expanded node asks nothing.
    tree->Log.clear();
    tree->ExpandNode(Find("C"));
    EXPECT_TRUE(tree->Log.empty());

    // The inherited answer is OnExpanding's.
    tree->OnExpanding = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
    Find("A")->Expand(false);
    EXPECT_FALSE(Find("A")->Expanded());

    // A handler may even delete the node it is asked about.
    tree->OnExpanding = [](TObject*, TTreeNode* n, bool&) { n->Delete(); };
    tree->ExpandNode(Find("A"));
    EXPECT_EQ(Find("A"), nullptr);

    // A level that comes back empty leaves the node childless and collapsed.
    tree->OnExpanding = nullptr;
    tree->LazyChildren["C-x"] = {};
    Find("C-x")->SetHasChildren(true);
    Find("C-x")->Expand(false);
    EXPECT_FALSE(Find("C-x")->Expanded());
    EXPECT_FALSE(Find("C-x")->HasChildren());
}

TEST_F(TreeFixture, RecursiveExpandAsksEveryNodeWithChildren)
{
    Find("A")->Expand(true);
    EXPECT_EQ(tree->Log,
              (std::vector<std::string>{"CanExpand A collapsed", "CanExpand A2 collapsed"}));
    EXPECT_TRUE(Find("A2")->Expanded());
    tree->FullExpand();
    EXPECT_TRUE(Find("C")->Expanded());
    EXPECT_FALSE(Find("B")->Expanded());  // nothing to expand
    tree->FullCollapse();
    EXPECT_FALSE(Find("A2")->Expanded());
    EXPECT_FALSE(Find("A")->Expanded());
}

TEST_F(TreeFixture, SelectingAHiddenNodeExpandsItsAncestorsFirst)
{
    tree->SetSelected(Find("A2a"));
    EXPECT_EQ(tree->Log, (std::vector<std::string>{"CanExpand A collapsed",
                                                   "CanExpand A2 collapsed", "Change A2a"}));
    EXPECT_TRUE(Find("A2a")->IsVisible());
    // Collapsing an ancestor moves the selection up to it.
    Find("A")->Collapse(false);
    EXPECT_EQ(tree->Selected(), Find("A"));
}

TEST_F(TreeFixture, ChangeIsSynchronousAndFiresOnlyOnARealChange)
{
    std::vector<std::string> seen;
    tree->OnChange = [&](TObject* sender, TTreeNode* n) {
        EXPECT_EQ(sender, tree);
        // The selection is already the new node when the event runs, so a handler may read it from
        // the tree.
        EXPECT_EQ(tree->Selected(), n);
        seen.push_back(n->Text());
    };
    tree->SetSelected(Find("B"));
    EXPECT_EQ(seen, std::vector<std::string>{"B"});
    // Selecting the current node again, through the tree or through the node, fires nothing, so
    // the count stays at one.
    tree->SetSelected(Find("B"));
    Find("B")->SetSelected(true);
    EXPECT_EQ(seen.size(), 1u);
    // A refusal here leaves the old selection in place.
    tree->OnChanging = [](TObject*, TTreeNode*, bool& allow) { allow = false; };
    tree->SetSelected(Find("C"));
    EXPECT_EQ(tree->Selected(), Find("B"));
}

// The overridden key hook sees the selection before the inherited handling moves it.
TEST_F(TreeFixture, KeyHookRunsBeforeTheSelectionMoves)
{
    // A has to be open so that A1 and A2 are shown rows and Down can go from one to the other.
    Find("A")->Expand(false);
    tree->Log.clear();
    tree->SetSelected(Find("A1"));
    // Removes the entry for selecting A1, leaving only what the key causes.
    tree->Log.clear();
    tree->PressKey(VK_DOWN);
    EXPECT_EQ(tree->Log, (std::vector<std::string>{"KeyHook sel=A1", "Change A2"}));
}

TEST_F(TreeFixture, NavigationKeysMoveAmongShownNodes)
{
    struct Case {
        const char* start;  // "-": nothing selected
        WORD key;
        const char* after;
        bool expandedAfter;  // of the start node
    };
    const Case cases[] = {
        {"-", VK_DOWN, "A", false},
        {"A", VK_DOWN, "A1", true},   // A is expanded by the fixture below
        {"A2", VK_DOWN, "B", false},  // A2 is collapsed: its child is skipped
        {"B", VK_UP, "A2", false},
        {"A1", VK_UP, "A", false},
        {"C", VK_HOME, "A", false},
        {"A1", VK_END, "C", false},
        {"A1", VK_LEFT, "A", false},
        {"C", VK_RIGHT, "C", true},   // expands, stays
        {"B", VK_RIGHT, "B", false},  // nothing to expand
        {"A", VK_LEFT, "A", false},   // collapses, stays
        {"A", VK_RIGHT, "A1", true},  // expanded: goes to the first child
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " key " + std::to_string(c.key));
        tree->Items().Clear();
        SetUp();
        Find("A")->Expand(false);
        if (std::string(c.start) != "-") tree->SetSelected(Find(c.start));
        tree->PressKey(c.key);
        ASSERT_NE(tree->Selected(), nullptr);
        EXPECT_EQ(tree->Selected()->Text(), c.after);
        if (std::string(c.start) != "-") {
            EXPECT_EQ(Find(c.start)->Expanded(), c.expandedAfter);
        }
    }
}

// Typing selects the next shown node whose text begins with what was typed: letters close
// together make one text, a pause starts anew, one letter again steps on, hidden nodes are
// never chosen, and OnKeyPress sees each character first.
TEST_F(TreeFixture, TypingSelectsTheShownNodeThatBeginsWithIt)
{
    Find("A")->Expand(false);  // A, A1, A2, B, C shown; A2a and C1 hidden
    struct Step {
        uint64_t PauseBefore;  // milliseconds since the previous character
        char Typed;
        const char* Selected;
    };
    const Step steps[] = {
        {0, 'a', "A"},
        {10, '2', "A2"},               // "a2" from the current node on
        {10, '2', "A2"},               // "a22" begins nothing: the selection stays
        {TypeAheadPauseMs, 'a', "A"},  // anew after a pause: the next "a" after A2
        {10, 'a', "A1"},
        {10, 'a', "A2"},               // "a" again steps through the "a" nodes
        {TypeAheadPauseMs, 'c', "C"},  // C1 is hidden
        {TypeAheadPauseMs, 'C', "C"},  // case does not count; C is the only one
        {TypeAheadPauseMs, 'z', "C"},  // nothing begins with "z"
        {TypeAheadPauseMs, ' ', "C"},  // a blank begins nothing
    };
    std::vector<std::string> changes;
    tree->OnChange = [&](TObject*, TTreeNode* node) { changes.push_back(node->Text()); };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string("typed ") + step.Typed);
        backend.AdvanceClock(step.PauseBefore);
        tree->TypeChar(step.Typed);
        ASSERT_NE(tree->Selected(), nullptr);
        EXPECT_EQ(tree->Selected()->Text(), step.Selected);
    }
    EXPECT_EQ(changes, (std::vector<std::string>{"A", "A2", "A", "A1", "A2", "C"}));

    // A handler that swallows the character keeps the selection.
    std::string pressed;
    tree->OnKeyPress = [&](TObject*, char& key) {
        pressed += key;
        key = 0;
    };
    backend.AdvanceClock(TypeAheadPauseMs);
    tree->TypeChar('b');
    EXPECT_EQ(pressed, "b");
    EXPECT_EQ(tree->Selected()->Text(), "C");
}

TEST_F(TreeFixture, OnKeyDownCanSwallowAKey)
{
    tree->SetSelected(Find("A"));
    // The key is passed by reference; set to 0, it leaves the tree nothing to act on.
    tree->OnKeyDown = [](TObject*, WORD& key, TShiftState) { key = 0; };
    tree->PressKey(VK_DOWN);
    EXPECT_EQ(tree->Selected(), Find("A"));
}

// A left click: the button hook, OnMouseDown, the selection, OnMouseUp, in that order.
TEST_F(TreeFixture, ClickRunsTheHookBeforeTheSelectionMoves)
{
    tree->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
        tree->Log.push_back("MouseDown");
    };
    tree->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int, int) {
        tree->Log.push_back(b == mbLeft ? "MouseUp left" : "MouseUp right");
    };
    tree->ClickNode(Find("B"));
    EXPECT_EQ(tree->Log, (std::vector<std::string>{"LButtonHook sel=-", "MouseDown", "Change B",
                                                   "MouseUp left"}));
    // A click by coordinates hits the node in that row.
    tree->Log.clear();
    TRect r = tree->NodeRect(Find("C"));
    TPoint p(10, r.Top + 1);
    tree->ClickNode(tree->GetNodeAt(p.x, p.y), mbLeft, 0, &p);
    EXPECT_EQ(tree->Selected(), Find("C"));
}

// A backend hit-tests its own widget, whose rows need not lie where the tree's geometry puts
// them: the node a click names wins over the node at its point, null names empty space, and a
// message that names nothing (as a window's own message) is hit-tested at its point.
TEST_F(TreeFixture, TheNodeAClickNamesIsTheOneItHits)
{
    struct Case {
        const char* named;  // null: empty space
        const char* atRow;  // the node whose row holds the point
        const char* selected;
    };
    const Case cases[] = {{"C", "B", "C"}, {"B", "C", "B"}, {nullptr, "A", "-"}, {"A", "A", "A"}};
    for (const Case& c : cases) {
        tree->SetSelected(nullptr);
        TPoint p(10, tree->NodeRect(Find(c.atRow)).Top + 1);
        tree->ClickNode(c.named ? Find(c.named) : nullptr, mbLeft, 0, &p);
        EXPECT_EQ(tree->SelectionText(), c.selected) << (c.named ? c.named : "empty space");
    }

    // A hook that throws leaves nothing behind: the next plain message hits by its point.
    tree->SetSelected(nullptr);
    tree->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) {
        throw Exception("Access is denied");
    };
    TPoint atB(10, tree->NodeRect(Find("B")).Top + 1);
    tree->ClickNode(Find("C"), mbLeft, 0, &atB);
    EXPECT_EQ(backend.MessageBoxes.size(), 1u);
    tree->OnMouseDown = nullptr;
    tree->Perform(WM_LBUTTONDOWN, MK_LBUTTON, static_cast<LPARAM>((atB.y << 16) | atB.x));
    EXPECT_EQ(tree->SelectionText(), "B");
}

// A right click does not select (unless RightClickSelect), releases the button, then opens
// the popup menu: its OnPopup sees the release already handled.
TEST_F(TreeFixture, RightClickReleasesThenOpensThePopup)
{
    TPopupMenu popup(&form);
    auto* item = new TMenuItem(&form);
    item->SetCaption("&Kill");
    popup.Items()->Add(item);
    tree->SetPopupMenu(&popup);
    // Form and tree get different offsets, so that a position taken relative to the wrong one
    // would show up in the screen coordinates below.
    form.SetBounds(100, 50, 400, 300);
    tree->SetBounds(0, 27, 247, 500);
    tree->SetSelected(Find("A"));
    tree->Log.clear();
    TPoint releasedAt;
    tree->OnMouseUp = [&](TObject*, TMouseButton b, TShiftState, int x, int y) {
        tree->Log.push_back("MouseUp");
        // Converted inside the handler, because the event gives coordinates relative to the tree.
        releasedAt = tree->ClientToScreen(TPoint(x, y));
    };
    popup.OnPopup = [&](TObject*) { tree->Log.push_back("Popup"); };
    TRect r = tree->NodeRect(Find("B"));
    tree->RightClick(30, r.Top + 2);
    // There is no "Change" entry, so A stays selected although the click was on B.
    EXPECT_EQ(tree->Log, (std::vector<std::string>{"RButtonHook sel=A", "MouseUp", "Popup"}));
    EXPECT_EQ(tree->Selected(), Find("A"));
    ASSERT_EQ(backend.Popups.size(), 1u);
    EXPECT_EQ(backend.Popups[0].Menu, &popup);
    EXPECT_EQ(TPoint(backend.Popups[0].X, backend.Popups[0].Y), releasedAt);
    // The offsets add up: x is 100 + 0 + 30 = 130, y is 50 + 27 + the row's top + 2. The menu must
    // open at this same point.
    EXPECT_EQ(releasedAt, TPoint(100 + 30, 50 + 27 + r.Top + 2));
    EXPECT_EQ(popup.PopupComponent(), tree);

    // A popup menu without items runs OnPopup but shows nothing.
    TPopupMenu empty(&form);
    int popups = 0;
    empty.OnPopup = [&](TObject*) { ++popups; };
    tree->SetPopupMenu(&empty);
    tree->RightClick(1, 1);
    EXPECT_EQ(popups, 1);
    // The one entry is still the first menu's; the empty menu added none.
    EXPECT_EQ(backend.Popups.size(), 1u);
}

TEST_F(TreeFixture, AnExceptionInAHandlerIsShownAndTheTreeGoesOn)
{
    Application->SetTitle("NT Vantorel");
    tree->OnChange = [](TObject*, TTreeNode*) { throw Exception("Cannot terminate process"); };
    tree->ClickNode(Find("B"));
    // Must hold before the first box is read below.
    ASSERT_EQ(backend.MessageBoxes.size(), 1u);
    EXPECT_EQ(backend.MessageBoxes[0].Text, "Cannot terminate process");
    EXPECT_EQ(backend.MessageBoxes[0].Caption, "NT Vantorel");
    EXPECT_EQ(backend.MessageBoxes[0].Flags, MB_OK | MB_ICONERROR);
    // The selection was set before the handler ran, and the exception does not undo it.
    EXPECT_EQ(tree->Selected(), Find("B"));
}

TEST_F(TreeFixture, LabelEditEndReachesTheNotificationHook)
{
    AnsiString renamed = "B2";
    // A null text stands for a cancelled edit, so B keeps its name.
    tree->EndLabelEdit(Find("B"), nullptr);
    tree->EndLabelEdit(Find("C"), &renamed);
    // The second entry says C, not B2: the hook runs before the new text is applied.
    EXPECT_EQ(tree->Log, (std::vector<std::string>{"EditCancel B", "EditEnd C"}));
    // Index 5 is where C stands in depth-first order, after A, A1, A2, A2a and B.
    EXPECT_EQ(Texts()[5], "B2");
    // A node's item handle leads back to the same node, which the hook relies on when it gets only
    // a handle. A null handle gives null.
    EXPECT_EQ(tree->Items().GetNode(Find("B2")->ItemId()), Find("B2"));
    EXPECT_EQ(tree->Items().GetNode(nullptr), nullptr);
}

TEST(TreeSort, SortTypeAndCompareEventOrderSiblings)
{
    THeadlessBackend backend;
    TForm form(nullptr);
    auto* tree = new TTreeView(&form);

    // By text: nodes are placed by their text as they are added, without regard to case.
    tree->SetSortType(stText);
    for (const char* t : {"delta", "Alpha", "charlie", "bravo"})
        tree->Items().AddChildObject(nullptr, t, nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < tree->Items().RootCount(); ++i)
        texts.push_back(tree->Items().Root(i)->Text());
    EXPECT_EQ(texts, (std::vector<std::string>{"Alpha", "bravo", "charlie", "delta"}));

    // By data: only with a compare handler, whenever a node's data is set.
    tree->Items().Clear();
    tree->SetSortType(stData);
    auto value = [](TTreeNode* n) {
        return static_cast<int>(reinterpret_cast<intptr_t>(n->Data()));
    };
    std::vector<TTreeNode*> nodes;
    for (int pid : {208, 4, 1200, 8})
        nodes.push_back(tree->Items().AddChildObject(nullptr, std::to_string(pid), nullptr));
    for (size_t i = 0; i < nodes.size(); ++i)
        nodes[i]->SetData(
            reinterpret_cast<void*>(static_cast<intptr_t>(std::stoi(nodes[i]->Text()))));
    EXPECT_EQ(tree->Items().Root(0)->Text(), "208") << "no compare handler: no sorting";
    tree->OnCompare = [&](TObject*, TTreeNode* a, TTreeNode* b, int, int& result) {
        result = value(a) - value(b);
    };
    nodes[0]->SetData(nodes[0]->Data());
    std::vector<int> order;
    for (int i = 0; i < tree->Items().RootCount(); ++i)
        order.push_back(value(tree->Items().Root(i)));
    EXPECT_EQ(order, (std::vector<int>{4, 8, 208, 1200}));
    EXPECT_EQ(tree->Items().Root(2)->Index(), 2);

    // An inconsistent handler still leaves every node in place.
    int calls = 0;
    tree->OnCompare = [&](TObject*, TTreeNode*, TTreeNode*, int, int& result) {
        result = (++calls % 3) - 1;
    };
    tree->AlphaSort();
    EXPECT_EQ(tree->Items().RootCount(), 4);
}

}  // namespace

namespace {

// A backend that reads what it is told of, as a drawing backend does: a node reported as
// deleting is still whole, and nothing is reported for a tree being destroyed.
class TReadingBackend : public THeadlessBackend {
public:
    std::vector<std::string> DeletingTexts;
    int AllDeleting = 0;
    const TComponent* Watched = nullptr;
    int WatchedReports = 0;
    void Changed(TComponent* component, TUIChange what, const TUIChangeDetail& detail) override
    {
        THeadlessBackend::Changed(component, what, detail);
        if (component == Watched) ++WatchedReports;
        if (what != TUIChange::ItemDeleting) return;
        if (const TTreeNode* node = detail.Node())
            DeletingTexts.push_back(node->Text());
        else if (detail.Whole())
            ++AllDeleting;
    }
};

TEST(TreeBackend, DeletingNodesAreReportedWhileStillWholeAndUpdatesAreBatched)
{
    TReadingBackend backend;
    // On the heap, so that the test can destroy the form while the backend is still there to
    // receive reports.
    auto* form = new TForm(nullptr);
    auto* tree = new TTreeView(form);
    tree->Items().BeginUpdate();
    tree->Items().BeginUpdate();
    TTreeNode* root = tree->Items().AddChild(nullptr, "root");
    tree->Items().AddChild(root, "child");
    tree->Items().AddChild(nullptr, "other");
    tree->Items().EndUpdate();
    // One of the two brackets is still open, so the three added nodes have not been reported.
    EXPECT_EQ(backend.ChangeCount(tree, TUIChange::Items), 0);
    root->Delete();  // reported at once, inside the bracket too
    EXPECT_EQ(backend.DeletingTexts, (std::vector<std::string>{"child", "root"}));
    tree->Items().EndUpdate();
    // The three additions and the deletion together make one report.
    EXPECT_EQ(backend.ChangeCount(tree, TUIChange::Items), 1);
    tree->Items().Clear();
    EXPECT_EQ(backend.AllDeleting, 1);
    // Clearing gives a single report without a node, so "other" is not added to the two texts from
    // before.
    EXPECT_EQ(backend.DeletingTexts.size(), 2u);
    // Gives the tree a node and a selection again, so its destruction has something to remove that
    // could be reported.
    tree->Items().AddChild(nullptr, "last");
    tree->SetSelected(tree->Items().GetFirstNode());
    // Set after the last ordinary change, so anything counted from here on comes from the
    // destruction.
    backend.Watched = tree;
    delete form;
    EXPECT_EQ(backend.WatchedReports, 0);
}

}  // namespace
