// What the window classes tell a backend: each change names the node, item, column, menu item
// or tab sheet it concerns, a sort names no item but the new order, and a change inside an
// update bracket is held back and then reported for the whole control.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

struct ChangeDetails : ::testing::Test {
    THeadlessBackend backend;
    TForm form{nullptr};
    TTreeView* tree = new TTreeView(&form);
    TListView* list = new TListView(&form);
    TPageControl* pages = new TPageControl(&form);
    TTabSheet* sheet = new TTabSheet(&form);
    TMainMenu* menu = new TMainMenu(&form);
    TMenuItem* menuItem = new TMenuItem(&form);
    TTreeNode* node = nullptr;
    TListItem* item = nullptr;
    TListColumn* column = nullptr;

    void SetUp() override
    {
        tree->SetParent(&form);
        list->SetParent(&form);
        list->SetViewStyle(vsReport);
        pages->SetParent(&form);
        sheet->SetPageControl(pages);
        menu->Items()->Add(menuItem);
        node = tree->Items().AddChild(nullptr, "Processes");
        tree->Items().AddChild(node, "init");
        column = list->Columns().Add();
        item = list->Items().Add();
        item->SetCaption("b");
        list->Items().Add()->SetCaption("a");
        backend.Changes.clear();
    }

    // The details reported for that component and kind, in order.
    std::vector<TUIChangeDetail> Reported(const TComponent* component, TUIChange what) const
    {
        std::vector<TUIChangeDetail> details;
        for (const auto& change : backend.Changes)
            if (change.Component == component && change.What == what)
                details.push_back(change.Detail);
        return details;
    }
};

TEST_F(ChangeDetails, EachChangeNamesWhatItConcerns)
{
    struct Case {
        const char* action;
        std::function<void()> act;
        const TComponent* component;
        TUIChange what;
        std::function<TUIChangeDetail()> expected;
    };
    const Case cases[] = {
        {"node text", [&] { node->SetText("All processes"); }, tree, TUIChange::Items,
         [&] { return TUIChangeDetail(node); }},
        {"node expanded", [&] { node->Expand(false); }, tree, TUIChange::Expanded,
         [&] { return TUIChangeDetail(node); }},
        {"node selected", [&] { tree->SetSelected(node); }, tree, TUIChange::Selection,
         [&] { return TUIChangeDetail(node); }},
        {"tree cleared", [&] { tree->Items().Clear(); }, tree, TUIChange::ItemDeleting,
         [] { return TUIChangeDetail(); }},
        {"item caption", [&] { item->SetCaption("c"); }, list, TUIChange::Items,
         [&] { return TUIChangeDetail(item); }},
        {"list sorted", [&] { list->AlphaSort(); }, list, TUIChange::Items,
         [] { return TUIChangeDetail::Reordered(); }},
        {"column width", [&] { column->SetWidth(120); }, list, TUIChange::Columns,
         [&] { return TUIChangeDetail(column); }},
        {"menu caption", [&] { menuItem->SetCaption("&File"); }, menu, TUIChange::Text,
         [&] { return TUIChangeDetail(menuItem); }},
        {"tab hidden", [&] { sheet->SetTabVisible(false); }, pages, TUIChange::Items,
         [&] { return TUIChangeDetail(sheet); }},
    };
    for (const Case& c : cases) {
        backend.Changes.clear();
        c.act();
        EXPECT_EQ(Reported(c.component, c.what), std::vector<TUIChangeDetail>{c.expected()})
            << c.action;
    }
}

TEST_F(ChangeDetails, ADetailNamesOneKindOfPartOnly)
{
    const TUIChangeDetail ofNode(node), ofItem(item), whole, none(static_cast<TTreeNode*>(nullptr));
    EXPECT_EQ(ofNode.Node(), node);
    EXPECT_EQ(ofNode.Item(), nullptr);
    EXPECT_FALSE(ofNode.Whole());
    EXPECT_EQ(ofItem.Item(), item);
    EXPECT_EQ(ofItem.Node(), nullptr);
    EXPECT_TRUE(whole.Whole());
    EXPECT_TRUE(none.Whole()) << "a null part is the whole component";
    EXPECT_FALSE(TUIChangeDetail::Reordered().Whole());
    EXPECT_EQ(TUIChangeDetail::Reordered().Item(), nullptr);
}

TEST_F(ChangeDetails, ChangesInsideABracketAreReportedOnceForTheWholeControl)
{
    list->Items().BeginUpdate();
    item->SetCaption("c");
    list->AlphaSort();
    EXPECT_TRUE(Reported(list, TUIChange::Items).empty());
    list->Items().EndUpdate();
    EXPECT_EQ(Reported(list, TUIChange::Items), std::vector<TUIChangeDetail>{TUIChangeDetail()});

    tree->Items().BeginUpdate();
    tree->Items().AddChild(nullptr, "Drivers");
    node->SetText("All processes");
    const TTreeNode* child = node->GetFirstChild();
    node->Delete();  // a deletion is never held back, and names its nodes, children first
    tree->Items().EndUpdate();
    EXPECT_EQ(Reported(tree, TUIChange::ItemDeleting),
              (std::vector<TUIChangeDetail>{TUIChangeDetail(child), TUIChangeDetail(node)}));
    EXPECT_EQ(Reported(tree, TUIChange::Items), std::vector<TUIChangeDetail>{TUIChangeDetail()});
}

}  // namespace
