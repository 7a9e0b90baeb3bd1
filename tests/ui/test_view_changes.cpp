// Which drawing step a tree's or list's peer takes for each change of its view: a change of
// one node or item draws that one, a change of the whole view draws all, and the changes that
// every control has are left to the peer base.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/Vcl.h"
#include "platform/ui/ViewChanges.h"
#include "platform/ui/headless/HeadlessBackend.h"

namespace {

class TRecordingTree : public TTreeViewChanges {
public:
    std::vector<std::string> Steps;

protected:
    void Place(TTreeNode* node) override { Steps.push_back("place " + node->Text()); }
    void Rebuild() override { Steps.push_back("rebuild"); }
    void Forget(const TTreeNode* node) override { Steps.push_back("forget " + node->Text()); }
    void ForgetAll() override { Steps.push_back("forget all"); }
    void SyncExpanded(TTreeNode* node) override { Steps.push_back("expanded " + node->Text()); }
    void SyncSelection() override { Steps.push_back("selection"); }
    void SyncPictures(const TTreeNode* node) override
    {
        Steps.push_back(node ? "pictures " + node->Text() : "pictures");
    }
    void SyncText(const TTreeNode* node) override
    {
        Steps.push_back(node ? "text " + node->Text() : "text");
    }
    void SyncOptions() override { Steps.push_back("options"); }
};

class TRecordingList : public TListViewChanges {
public:
    std::vector<std::string> Steps;

protected:
    void Place(const TListItem* item) override { Steps.push_back("place " + item->Caption()); }
    void Reordered() override { Steps.push_back("reordered"); }
    void Rebuild() override { Steps.push_back("rebuild"); }
    void SyncColumns() override { Steps.push_back("columns"); }
    void SyncSelection() override { Steps.push_back("selection"); }
    void SyncPictures() override { Steps.push_back("pictures"); }
    void SyncOptions() override { Steps.push_back("options"); }
};

struct TCase {
    TUIChange What;
    bool OneOnly;          // the change names the node or item, not the whole view
    const char* Expected;  // the step taken, or "" when the change is left to the peer base
};

TEST(ViewChanges, EachChangeOfATreeTakesItsStep)
{
    THeadlessBackend backend;
    TComponent owner(nullptr);
    auto* tree = new TTreeView(&owner);
    TTreeNode* node = tree->Items().Add(nullptr, "explorer.exe");
    const std::vector<TCase> cases = {
        {TUIChange::Items, true, "place explorer.exe"},
        {TUIChange::Items, false, "rebuild"},
        {TUIChange::ItemDeleting, true, "forget explorer.exe"},
        {TUIChange::ItemDeleting, false, "forget all"},
        {TUIChange::Expanded, true, "expanded explorer.exe"},
        {TUIChange::Expanded, false, "rebuild"},
        {TUIChange::Selection, false, "selection"},
        {TUIChange::Picture, true, "pictures explorer.exe"},
        {TUIChange::Picture, false, "pictures"},
        {TUIChange::Text, true, "text explorer.exe"},
        {TUIChange::Options, false, "options"},
        {TUIChange::Visible, false, ""},
        {TUIChange::Bounds, false, ""},
        {TUIChange::Font, false, ""},
    };
    for (const TCase& c : cases) {
        TRecordingTree peer;
        const TUIChangeDetail detail = c.OneOnly ? TUIChangeDetail(node) : TUIChangeDetail();
        const bool taken = peer.TakeChange(c.What, detail);
        const std::string expected = c.Expected;
        EXPECT_EQ(taken, !expected.empty()) << expected;
        EXPECT_EQ(peer.Steps, expected.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{expected})
            << static_cast<int>(c.What);
    }
}

TEST(ViewChanges, EachChangeOfAListTakesItsStep)
{
    THeadlessBackend backend;
    TComponent owner(nullptr);
    auto* list = new TListView(&owner);
    TListItem* item = list->Items().Add();
    item->SetCaption("ntdll.dll");
    const std::vector<TCase> cases = {
        {TUIChange::Items, true, "place ntdll.dll"},
        {TUIChange::Items, false, "rebuild"},
        {TUIChange::Columns, false, "columns"},
        {TUIChange::Selection, true, "selection"},
        {TUIChange::Picture, false, "pictures"},
        {TUIChange::Options, false, "options"},
        {TUIChange::Enabled, false, ""},
        {TUIChange::Hint, false, ""},
    };
    for (const TCase& c : cases) {
        TRecordingList peer;
        const TUIChangeDetail detail = c.OneOnly ? TUIChangeDetail(item) : TUIChangeDetail();
        const std::string expected = c.Expected;
        EXPECT_EQ(peer.TakeChange(c.What, detail), !expected.empty()) << expected;
        EXPECT_EQ(peer.Steps, expected.empty() ? std::vector<std::string>{}
                                               : std::vector<std::string>{expected})
            << static_cast<int>(c.What);
    }

    // A sort names no item: the same items in a new order.
    TRecordingList peer;
    EXPECT_TRUE(peer.TakeChange(TUIChange::Items, TUIChangeDetail::Reordered()));
    EXPECT_EQ(peer.Steps, std::vector<std::string>{"reordered"});
    // An item about to go is taken, and nothing is drawn until the list reports the end.
    EXPECT_TRUE(peer.TakeChange(TUIChange::ItemDeleting, TUIChangeDetail(item)));
    EXPECT_EQ(peer.Steps, std::vector<std::string>{"reordered"});
}

}  // namespace
