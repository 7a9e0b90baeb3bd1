// The node collection of a tree view: adding, finding, deleting nodes and the update bracket.
#pragma once

#include <unordered_set>
#include <vector>

#include "platform/ui/TreeNode.h"

class TCustomTreeView;

// The nodes of one tree view.
class TTreeNodes {
public:
    explicit TTreeNodes(TCustomTreeView* owner);
    ~TTreeNodes();
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;

    TCustomTreeView* Owner() const { return FOwner; }
    // Every node of the tree.
    int Count() const { return FCount; }
    // The node at that position in depth-first order.
    TTreeNode* Item(int index) const;
    TTreeNode* operator[](int index) const { return Item(index); }
    TTreeNode* GetFirstNode() const { return FRoot->GetFirstChild(); }
    int RootCount() const { return FRoot->Count(); }
    TTreeNode* Root(int index) const { return FRoot->Item(index); }
    // The node that an item handle names, or null.
    TTreeNode* GetNode(HTREEITEM item) const;

    // Adds as the last child of parent (as the last root when parent is null); a tree that
    // sorts by text places the node by its text instead.
    TTreeNode* AddChild(TTreeNode* parent, const AnsiString& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const AnsiString& text, void* data);
    TTreeNode* AddChildFirst(TTreeNode* parent, const AnsiString& text);
    TTreeNode* AddChildObjectFirst(TTreeNode* parent, const AnsiString& text, void* data);
    // Adds as the last sibling of sibling (as the last root when sibling is null).
    TTreeNode* Add(TTreeNode* sibling, const AnsiString& text);
    TTreeNode* AddObject(TTreeNode* sibling, const AnsiString& text, void* data);
    // Inserts before sibling (as the last root when sibling is null).
    TTreeNode* Insert(TTreeNode* sibling, const AnsiString& text);
    TTreeNode* InsertObject(TTreeNode* sibling, const AnsiString& text, void* data);

    // Frees the node and its descendants; OnDeletion fires once for each, children first.
    void Delete(TTreeNode* node);
    // Frees every node (OnDeletion once for each); the selection becomes null.
    void Clear();

    // Nested brackets: the tree is drawn once, when the outermost ends.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const;

private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    TTreeNode* InsertNode(TTreeNode* parent, size_t position, const AnsiString& text, void* data);
    // Frees the children [from, to) of parent with their descendants.
    void RemoveChildren(TTreeNode* parent, size_t from, size_t to);
    // OnDeletion for the node's subtree; reportEach: tell the backend of each node (else it was
    // told that all nodes go).
    void FireDeletion(TTreeNode* node, bool reportEach);
    void FreeSubtree(TTreeNode* node);
    bool DeletionRefused(const TTreeNode* node) const;

    TCustomTreeView* FOwner;
    TTreeNode* FRoot;  // the invisible parent of the root nodes
    int FCount = 0;
    std::unordered_set<const TTreeNode*> FLive;
    std::vector<const TTreeNode*> FDeleting;  // roots of the deletions in progress
};
