// A smart tree over a small folder table, with every report, every request for sub-folders and
// every node's data recorded; the headless backend's clock and message queue drive it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Forms.h"
#include "platform/ui/headless/HeadlessBackend.h"
#include "program/components/SmartExplorer.h"

// The data a folder hands to its node; the test frees it when the node goes.
struct TFolderData {
    std::string Path;
};

class SmartTreeFixture : public ::testing::Test {
protected:
    struct TReport {
        std::string Node;  // text of the reported node, "" for none
        uint64_t At;       // the clock at the report
    };

    // Folders under each path ("" is the root level); a name ending in '+' has children.
    std::map<std::string, std::vector<std::string>> Folders = {
        {"", {"Processes+", "Drivers+", "Empty+", "Kernel"}},
        {"Processes\\", {"init", "bash+", "bash", "sshd"}},
        {"Processes\\bash\\", {"libc.so.6", "ld.so"}},
        {"Drivers\\", {"ext4", "loop"}},
        {"Empty\\", {}},
    };

    THeadlessBackend Backend;
    std::unique_ptr<TSmartTreeView> Tree;
    TSmartTreeView* Current = nullptr;  // the tree the handlers expect as Sender
    std::vector<TReport> Reports;
    std::map<std::string, int> Requests;  // sub-folder requests per path
    std::set<TFolderData*> LiveData;
    int Changes = 0;  // OnChange
    int DeletionsWithoutData = 0;

    void SetUp() override
    {
        Tree = std::make_unique<TSmartTreeView>(nullptr);
        Wire(*Tree);
    }

    void TearDown() override
    {
        Tree.reset();
        EXPECT_TRUE(LiveData.empty()) << LiveData.size() << " node data never freed";
        for (TFolderData* d : LiveData) delete d;
    }

    void Wire(TSmartTreeView& tree)
    {
        Current = &tree;
        tree.OnGetSubFolders = [this](TObject* Sender, TTreeNode* Node, TFolderList* List) {
            EXPECT_EQ(Sender, Current);
            const std::string path = PathOf(Node);
            ++Requests[path];
            for (std::string name : Folders[path]) {
                const bool hasChildren = !name.empty() && name.back() == '+';
                if (hasChildren) name.pop_back();
                auto* data = new TFolderData{path + name + "\\"};
                LiveData.insert(data);
                List->AddItem(name, data, hasChildren);
            }
        };
        tree.OnDeletion = [this](TObject*, TTreeNode* Node) {
            auto* data = static_cast<TFolderData*>(Node->Data());
            if (!data) {
                ++DeletionsWithoutData;
                return;
            }
            EXPECT_EQ(LiveData.erase(data), 1u) << "data freed twice: " << Node->Text();
            delete data;
        };
        tree.OnFolderChanged = [this](TObject* Sender, TTreeNode* Node) {
            EXPECT_EQ(Sender, Current);
            Reports.push_back({Node ? Node->Text() : std::string(), Backend.Now()});
        };
        tree.OnChange = [this](TObject*, TTreeNode*) { ++Changes; };
    }

    // The path that the test's folder table uses for a node: its data's, or "" for the root.
    static std::string PathOf(const TTreeNode* node)
    {
        return node ? static_cast<const TFolderData*>(node->Data())->Path : std::string();
    }

    // The node whose data carries the path, or null.
    TTreeNode* Node(const std::string& path) const
    {
        for (TTreeNode* n = Tree->Items().GetFirstNode(); n; n = n->GetNext())
            if (n->Data() && PathOf(n) == path) return n;
        return nullptr;
    }

    // Opens the tree and delivers the report of its first selection.
    void OpenAndSettle()
    {
        Tree->Open();
        Backend.PumpMessages();
        Reports.clear();
    }

    std::vector<std::string> ReportedNodes() const
    {
        std::vector<std::string> nodes;
        for (const TReport& r : Reports) nodes.push_back(r.Node);
        return nodes;
    }
};
