// The list view bound to a tree: refilled from OnGetFileList, with OnFillIndexes per row, and
// its update bracket closed also when a handler raises.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "platform/ui/headless/HeadlessBackend.h"
#include "program/components/SmartExplorer.h"

namespace {

// Refills a list view from a folder node and checks the rows, how often the headless backend was
// told of changed items, and whether the update bracket is closed afterwards. SetUp makes one node
// and a handler that lists three files for it, the middle one without data. Each test using them
// then sets or replaces handlers and calls FolderChanged. The backend is declared before the
// controls, so it is constructed first and destroyed last. The last test needs no controls and
// checks the entry lists that the handlers fill.
class SmartList : public ::testing::Test {
protected:
    THeadlessBackend Backend;
    TSmartListView List{nullptr};
    TTreeView Tree{nullptr};
    TTreeNode* Folder = nullptr;
    int Values[3] = {1, 2, 3};

    void SetUp() override
    {
        Folder = Tree.Items().AddChild(nullptr, "folder");
        List.OnGetFileList = [this](TObject* Sender, TTreeNode* Node, TFileList* Files) {
            EXPECT_EQ(Sender, &List);
            EXPECT_EQ(Node, Folder);
            Files->AddItem("first", &Values[0]);
            Files->AddItem("second", nullptr);
            Files->AddItem("third", &Values[2]);
        };
    }
};

TEST_F(SmartList, FolderChangedReplacesTheRowsByTheListedFilesInOrder)
{
    // This row has to be gone after the refill: a count of 4 below would mean that rows are
    // appended instead of replaced.
    AddRow(&List, "old", "x", 0, nullptr);
    std::vector<std::string> filled;
    List.OnFillIndexes = [&](TObject* Sender, TListItem* Item) {
        EXPECT_EQ(Sender, &List);
        filled.push_back(Item->Caption());
        Item->SetImageIndex(7);
    };
    // Counted from here because adding the old row may already have been counted.
    const int drawnBefore = Backend.ChangeCount(&List, TUIChange::Items);
    List.FolderChanged(Folder);
    ASSERT_EQ(List.Items().Count(), 3);
    const char* captions[] = {"first", "second", "third"};
    const void* data[] = {&Values[0], nullptr, &Values[2]};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(List.Items()[i]->Caption(), captions[i]);
        EXPECT_EQ(List.Items()[i]->Data(), data[i]);
        EXPECT_EQ(List.Items()[i]->ImageIndex(), 7);
    }
    EXPECT_EQ(filled, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_FALSE(List.Items().Updating());
    // Drawn once for the whole refill.
    EXPECT_EQ(Backend.ChangeCount(&List, TUIChange::Items) - drawnBefore, 1);
}

TEST_F(SmartList, ARaisingHandlerLeavesTheRowsAddedSoFarAndTheBracketClosed)
{
    List.OnFillIndexes = [](TObject*, TListItem* Item) {
        if (Item->Caption() == "second") throw std::runtime_error("no picture");
    };
    EXPECT_THROW(List.FolderChanged(Folder), std::runtime_error);
    EXPECT_EQ(List.Items().Count(), 2);
    EXPECT_FALSE(List.Items().Updating());

    List.OnGetFileList = [](TObject*, TTreeNode*, TFileList* Files) {
        Files->AddItem("lost", nullptr);
        throw std::runtime_error("unreadable");
    };
    EXPECT_THROW(List.FolderChanged(Folder), std::runtime_error);
    EXPECT_EQ(List.Items().Count(), 0);
    EXPECT_FALSE(List.Items().Updating());
}

TEST_F(SmartList, WithoutHandlersTheListIsEmptiedAndRefreshKeepsIt)
{
    TSmartListView bare(nullptr);
    AddRow(&bare, "row", 0, nullptr);
    bare.Refresh();
    EXPECT_EQ(bare.Items().Count(), 1);
    bare.FolderChanged(Folder);
    EXPECT_EQ(bare.Items().Count(), 0);
}

TEST(ExplorerLists, ListsKeepTheirOrderAndOwnTheirEntries)
{
    int a = 0;
    TFolderList folders;
    EXPECT_EQ(folders.GetCount(), 0);
    // The data is the address of a local variable, so the list may free its entries but not what
    // they point to.
    folders.AddItem("x", &a, true);
    folders.AddItem("y", nullptr, false);
    ASSERT_EQ(folders.GetCount(), 2);
    EXPECT_EQ(folders.GetItem(0)->Name, "x");
    EXPECT_EQ(folders.GetItem(0)->Data, &a);
    EXPECT_TRUE(folders.GetItem(0)->HasChildren);
    EXPECT_FALSE(folders.GetItem(1)->HasChildren);
    folders.Clear();
    EXPECT_EQ(folders.GetCount(), 0);
    folders.AddItem("z", nullptr, false);  // freed by the destructor

    TFileList files;
    files.AddItem("f", &a);
    EXPECT_EQ(files.GetItem(0)->Name, "f");
    EXPECT_EQ(files.GetItem(0)->Data, &a);
    EXPECT_EQ(files.GetCount(), 1);

    const TFolder fresh;
    EXPECT_EQ(fresh.Data, nullptr);
    EXPECT_TRUE(fresh.Name.empty());
    EXPECT_FALSE(fresh.HasChildren);
}

}  // namespace
