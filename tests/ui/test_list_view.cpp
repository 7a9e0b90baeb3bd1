// The report list view: columns, items with sub-items, deletion events, sorting with a compare
// event or function, selection and the input entry points.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

// Drives a list view through its public calls on a headless backend, then checks the item order,
// the events fired and the changes the backend recorded. Each test on the fixture starts from the
// same three rows, which SetUp adds under two columns. Event handlers write into a test's local
// variables, and the test reads these back after acting on the list. Members are destroyed in
// reverse order, so the form goes, and the list it owns with it, while the backend still exists.
struct ListFixture : ::testing::Test {
    THeadlessBackend backend;
    TForm form{nullptr};
    TListView* list = new TListView(&form);

    // Fills the row after it has joined the list, so outside an update bracket one call makes
    // three item changes: the add, the caption and the sub-item.
    TListItem* AddRow(const std::string& caption, const std::string& number)
    {
        TListItem* item = list->Items().Add();
        item->SetCaption(caption);
        item->SubItems().Add(number);
        return item;
    }
    std::vector<std::string> Captions()
    {
        std::vector<std::string> captions;
        for (int i = 0; i < list->Items().Count(); ++i)
            captions.push_back(list->Items()[i]->Caption());
        return captions;
    }
    void SetUp() override
    {
        list->SetParent(&form);
        list->SetViewStyle(vsReport);
        TListColumn* c = list->Columns().Add();
        c->SetWidth(350);
        c->SetCaption("Full Dll Name");
        c = list->Columns().Add();
        c->SetCaption("Load base");
        c->SetAlignment(taRightJustify);
        // The rows start out of order in both columns, and the two 10s give the sort a tie to keep
        // in order.
        AddRow("b.dll", "10");
        AddRow("a.dll", "9");
        AddRow("c.dll", "10");
    }
};

TEST_F(ListFixture, ColumnsAndItemsHoldTheirValues)
{
    ASSERT_EQ(list->Columns().Count(), 2);
    EXPECT_EQ(list->Columns()[0]->Caption(), "Full Dll Name");
    EXPECT_EQ(list->Columns()[0]->Width(), 350);
    EXPECT_EQ(list->Columns()[1]->Alignment(), taRightJustify);
    EXPECT_EQ(list->Columns()[1]->Index(), 1);
    TListItem* item = list->Items()[1];
    EXPECT_EQ(item->Caption(), "a.dll");
    // The caption fills column 0, so sub-item 0 is the text of column 1.
    EXPECT_EQ(item->SubItems()[0], "9");
    EXPECT_EQ(item->Index(), 1);
    EXPECT_EQ(item->Data(), nullptr);
    EXPECT_EQ(item->ImageIndex(), -1);
    list->Columns().Clear();
    EXPECT_EQ(list->Columns().Count(), 0);
}

TEST_F(ListFixture, DeletionFiresOncePerItem)
{
    struct Case {
        const char* name;
        std::function<void(ListFixture&)> remove;
        // Listed alphabetically, because the captions seen are gathered from a std::map, which
        // iterates in key order.
        std::vector<std::string> deleted;
    };
    const std::vector<Case> cases = {
        {"Items.Delete", [](ListFixture& f) { f.list->Items().Delete(1); }, {"a.dll"}},
        {"TListItem::Delete", [](ListFixture& f) { f.list->Items()[2]->Delete(); }, {"c.dll"}},
        {"Clear", [](ListFixture& f) { f.list->Items().Clear(); }, {"a.dll", "b.dll", "c.dll"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // No deletion handler is set at this point, so emptying the list between cases is not
        // counted.
        list->Items().Clear();
        AddRow("b.dll", "10");
        AddRow("a.dll", "9");
        AddRow("c.dll", "10");
        std::map<std::string, int> seen;
        list->OnDeletion = [&](TObject*, TListItem* item) {
            ++seen[item->Caption()];
            item->Delete();  // deleting it again changes nothing
        };
        c.remove(*this);
        // The handler refers to this pass's local map, so it must be gone before the next pass
        // clears the list or the fixture destroys it.
        list->OnDeletion = nullptr;
        std::vector<std::string> deleted;
        for (auto& [caption, count] : seen) {
            EXPECT_EQ(count, 1) << caption;
            deleted.push_back(caption);
        }
        EXPECT_EQ(deleted, c.deleted);
        EXPECT_EQ(list->Items().Count(), 3 - static_cast<int>(c.deleted.size()));
        // The rows behind a deleted one move up and are renumbered: with a.dll gone from 1, c.dll
        // goes from index 2 to 1.
        for (int i = 0; i < list->Items().Count(); ++i) EXPECT_EQ(list->Items()[i]->Index(), i);
    }
}

TEST(ListDestruction, DestroyingTheListFiresDeletionForEveryItem)
{
    THeadlessBackend backend;
    // Declared outside the inner block because the handler still writes to it while the form's
    // destructor destroys the list.
    int deletions = 0;
    {
        TForm form(nullptr);
        auto* list = new TListView(&form);
        list->Items().Add();
        list->Items().Add();
        list->OnDeletion = [&](TObject*, TListItem*) { ++deletions; };
    }
    EXPECT_EQ(deletions, 2);
}

TEST_F(ListFixture, DeletingTheSelectedItemLeavesNoSelection)
{
    list->SetItemIndex(1);
    ASSERT_EQ(list->Selected(), list->Items()[1]);
    list->Items().Delete(1);
    // The selection is dropped and not handed on to c.dll, which has just moved into index 1.
    EXPECT_EQ(list->Selected(), nullptr);
    EXPECT_EQ(list->ItemIndex(), -1);
}

// Column sorting through the compare event: the data is the column, equal rows keep their order.
TEST_F(ListFixture, CustomSortAsksTheCompareEvent)
{
    std::vector<int> dataSeen;
    list->OnCompare = [&](TObject* sender, TListItem* a, TListItem* b, int data, int& compare) {
        EXPECT_EQ(sender, list);
        dataSeen.push_back(data);
        if (data == 0)
            compare = a->Caption().compare(b->Caption());
        else
            compare = std::stoi(a->SubItems()[data - 1]) - std::stoi(b->SubItems()[data - 1]);
    };
    // With no function passed, the sort asks the event, and the 1 arrives there as data.
    list->CustomSort(nullptr, 1);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.dll", "b.dll", "c.dll"}));
    list->CustomSort(nullptr, 0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.dll", "b.dll", "c.dll"}));
    // 9 before 10; b and c compare equal and keep their order.
    list->Items()[0]->SetCaption("z.dll");
    // The renamed row still holds 9, so it stays first although its caption would now sort last.
    list->CustomSort(nullptr, 1);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"z.dll", "b.dll", "c.dll"}));
    ASSERT_FALSE(dataSeen.empty());
    EXPECT_EQ(list->Items()[2]->Index(), 2);
}

TEST_F(ListFixture, CustomSortWithAFunctionAndWithoutAnyCompare)
{
    // The operands are swapped, so the captions come out in descending order.
    list->CustomSort(
        [](TListItem* a, TListItem* b, LPARAM) { return b->Caption().compare(a->Caption()); }, 0);
    EXPECT_EQ(Captions(), (std::vector<std::string>{"c.dll", "b.dll", "a.dll"}));
    // Neither a function nor an event is set here, so the captions alone decide the order.
    list->AlphaSort();
    EXPECT_EQ(Captions(), (std::vector<std::string>{"a.dll", "b.dll", "c.dll"}));
    // A handler that answers at random still leaves every row in the list.
    int calls = 0;
    // The answers cycle through 0, 1, -1 whatever the rows are. That is no consistent ordering,
    // which std::sort requires, so the list's sort must cope without one.
    list->OnCompare = [&](TObject*, TListItem*, TListItem*, int, int& r) { r = (++calls % 3) - 1; };
    for (int i = 0; i < 50; ++i) AddRow("r" + std::to_string(i), "1");
    list->CustomSort(nullptr, 0);
    EXPECT_EQ(list->Items().Count(), 53);
}

TEST_F(ListFixture, ClicksSelectAndFireTheirEvents)
{
    std::vector<std::string> log;
    list->OnChange = [&](TObject*, TListItem* item, TItemChange change) {
        if (change == ctState)
            log.push_back("Change " + item->Caption() + (item->Selected() ? " on" : " off"));
    };
    list->OnDblClick = [&](TObject*) {
        // Reads the selection inside the handler, so the log shows that the selection had moved
        // before the double-click event fired.
        log.push_back("DblClick sel=" + list->Selected()->Caption());
    };
    list->OnColumnClick = [&](TObject*, TListColumn* column) {
        log.push_back("Column " + column->Caption());
    };
    list->ClickItem(list->Items()[0]);
    list->DoubleClickItem(list->Items()[2]);
    list->ClickColumn(1);
    // With column clicks off, neither the valid column 0 nor the index 7, beyond the two columns,
    // adds to the log.
    list->SetColumnClick(false);
    list->ClickColumn(0);
    list->ClickColumn(7);
    // Nothing was selected at first, so the first click logs only an "on". Moving to c.dll logs
    // the old item's "off" before the new item's "on".
    EXPECT_EQ(log,
              (std::vector<std::string>{"Change b.dll on", "Change b.dll off", "Change c.dll on",
                                        "DblClick sel=c.dll", "Column Load base"}));
    // Keys move the selection.
    list->PressKey(VK_UP);
    EXPECT_EQ(list->ItemIndex(), 1);
    list->PressKey(VK_HOME);
    EXPECT_EQ(list->ItemIndex(), 0);
    list->PressKey(VK_END);
    EXPECT_EQ(list->ItemIndex(), 2);
    // A click on empty space keeps the selection.
    list->ClickItem(nullptr);
    EXPECT_EQ(list->ItemIndex(), 2);
}

// Typing selects the item whose caption begins with what was typed, from the selection on, and
// wraps round; a form with KeyPreview sees the character first and may swallow it.
TEST_F(ListFixture, TypingSelectsTheItemThatBeginsWithIt)
{
    list->Items().Clear();
    for (const char* caption :
         {"/usr/bin/bash", "/usr/bin/cat", "/usr/lib/libc.so.6", "/sbin/init"})
        AddRow(caption, "1");
    struct Step {
        uint64_t PauseBefore;
        const char* Typed;
        int Selected;
    };
    // Rows 0 to 3 are bash, cat, libc and init. In the fourth step "/" moves on from row 0, and
    // the longer text then settles on row 2, the first to begin with "/usr/l".
    const Step steps[] = {
        {0, "/usr/l", 2},                 // one text, typed quickly
        {TypeAheadPauseMs, "/", 3},       // anew: the next item after the selection
        {TypeAheadPauseMs, "/", 0},       // and round to the first
        {TypeAheadPauseMs, "/USR/L", 2},  // without regard to case: "/U" goes on
        {TypeAheadPauseMs, "x", 2},       // nothing begins with it
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Typed);
        backend.AdvanceClock(step.PauseBefore);
        for (const char* c = step.Typed; *c; ++c) {
            list->TypeChar(*c);
            // A gap this short keeps the characters of one step together as a single text.
            backend.AdvanceClock(50);
        }
        EXPECT_EQ(list->ItemIndex(), step.Selected);
    }

    form.SetKeyPreview(true);
    form.OnKeyPress = [](TObject*, char& key) {
        // Without this the "/" would begin a new text and move the selection from row 2 to row 3.
        if (key == '/') key = 0;
    };
    backend.AdvanceClock(TypeAheadPauseMs);
    list->TypeChar('/');
    EXPECT_EQ(list->ItemIndex(), 2);
}

TEST_F(ListFixture, UpdateBracketsNestAndReportOnceAtTheOutermostEnd)
{
    // Drops what SetUp caused, so the counts below cover only this test.
    backend.Changes.clear();
    list->Items().BeginUpdate();
    list->Items().BeginUpdate();
    list->Items().Clear();
    for (int i = 0; i < 10; ++i) AddRow("x" + std::to_string(i), "1");
    list->Columns().Clear();
    list->Items().EndUpdate();
    // The inner end closes one level only, so the changes made so far stay held back.
    EXPECT_EQ(backend.ChangeCount(list, TUIChange::Items), 0);
    EXPECT_TRUE(list->Items().Updating());
    list->Items().EndUpdate();
    EXPECT_FALSE(list->Items().Updating());
    // Clearing the rows and adding ten, with three changes for each, comes out as a single report.
    EXPECT_EQ(backend.ChangeCount(list, TUIChange::Items), 1);
    EXPECT_EQ(backend.ChangeCount(list, TUIChange::Columns), 1);
    // Deletions are reported at once, also inside a bracket.
    EXPECT_EQ(backend.ChangeCount(list, TUIChange::ItemDeleting), 3);  // the items, two columns
    // An unbalanced end does nothing.
    list->Items().EndUpdate();
    // The spare end must not upset the nesting: the row added below is still reported change by
    // change.
    EXPECT_FALSE(list->Items().Updating());
    // Outside a bracket each change is reported as it happens.
    backend.Changes.clear();
    AddRow("y", "2");
    EXPECT_EQ(backend.ChangeCount(list, TUIChange::Items), 3);
}

}  // namespace
