// One node of a tree view: its text, data, images, expansion and children.
#pragma once

#include <vector>

#include "platform/rtl/SysUtils.h"
#include "platform/ui/UITypes.h"

class TCustomTreeView;
class TTreeNodes;

// One node: text, untyped data, images, children in order. Nodes are created and freed by
// their collection only.
class TTreeNode {
public:
    TTreeNodes* Owner() const { return FOwner; }
    TCustomTreeView* TreeView() const;

    const AnsiString& Text() const { return FText; }
    // A tree that sorts by text re-sorts the node's siblings.
    void SetText(const AnsiString& text);
    void* Data() const { return FData; }
    // A tree that sorts by data (with an OnCompare handler) re-sorts the node's siblings.
    void SetData(void* data);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int index);
    void SetStateIndex(int index);

    // The parent node; null for a root node.
    TTreeNode* Parent() const;
    int Count() const { return static_cast<int>(FChildren.size()); }
    TTreeNode* Item(int index) const { return FChildren.at(static_cast<size_t>(index)); }
    TTreeNode* operator[](int index) const { return Item(index); }
    // Position among its siblings.
    int Index() const { return FIndex; }
    // Depth: 0 for a root node.
    int Level() const;
    // The node's position in depth-first order of the whole tree.
    int AbsoluteIndex() const;

    // True when the node has children, or was marked as having some (SetHasChildren).
    bool HasChildren() const { return FHasChildren || !FChildren.empty(); }
    void SetHasChildren(bool value);

    TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front(); }
    TTreeNode* GetLastChild() const { return FChildren.empty() ? nullptr : FChildren.back(); }
    TTreeNode* GetNextSibling() const;
    TTreeNode* GetPrevSibling() const;
    // The next node in depth-first order (children first), or null after the last.
    TTreeNode* GetNext() const;
    TTreeNode* GetPrev() const;
    // The next and previous node among those that are shown (all ancestors expanded).
    TTreeNode* GetNextVisible() const;
    TTreeNode* GetPrevVisible() const;
    bool IsVisible() const;
    bool HasAsParent(const TTreeNode* node) const;

    bool Expanded() const { return FExpanded; }
    void SetExpanded(bool expanded);
    // Expands the node (the tree's CanExpand is asked first), and its descendants when
    // recursive.
    void Expand(bool recursive);
    void Collapse(bool recursive);
    void MakeVisible();

    // True when this node is the tree's selection; setting true selects it.
    bool Selected() const;
    void SetSelected(bool selected);
    bool Focused() const { return Selected(); }
    bool Deleting() const { return FDeleting; }

    // Frees the node and its descendants (OnDeletion once for each).
    void Delete();
    void DeleteChildren();

    // Sorts the children: AlphaSort by the tree's default comparison (OnCompare when assigned,
    // else the texts), CustomSort by the function given (or the default when null).
    using TTVCompare = int (*)(TTreeNode* Node1, TTreeNode* Node2, LPARAM Data);
    bool AlphaSort() { return CustomSort(nullptr, 0); }
    bool CustomSort(TTVCompare compare, LPARAM data);

    // The handle of the item in the control, as tree notifications carry it.
    HTREEITEM ItemId() const { return reinterpret_cast<HTREEITEM>(const_cast<TTreeNode*>(this)); }

    // Starts editing the text (the tree's OnEditing may refuse; a read-only tree refuses).
    bool EditText();

private:
    friend class TTreeNodes;
    friend class TCustomTreeView;
    explicit TTreeNode(TTreeNodes* owner) : FOwner(owner) {}
    ~TTreeNode() = default;
    void Renumber(size_t from);
    void MarkDeleting();

    TTreeNodes* FOwner;
    TTreeNode* FParent = nullptr;
    std::vector<TTreeNode*> FChildren;
    int FIndex = 0;
    AnsiString FText;
    void* FData = nullptr;
    int FImageIndex = 0;
    int FSelectedIndex = 0;
    int FStateIndex = -1;
    bool FHasChildren = false;
    bool FExpanded = false;
    bool FDeleting = false;
};
