// The tree view: nodes (TTreeNode) in a node collection (TTreeNodes) and the control
// (TCustomTreeView) with its selection, expansion, sorting, label edit and input handling.
#pragma once

#include <functional>
#include <unordered_set>
#include <vector>

#include "platform/ui/Controls.h"

class TCustomTreeView;
class TTreeNodes;
class TCustomImageList;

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
    int StateIndex() const { return FStateIndex; }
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

enum TSortType { stNone, stData, stText, stBoth };

using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVExpandingEvent =
    std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowExpansion)>;
using TTVCollapsingEvent =
    std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowCollapse)>;
using TTVExpandedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TTVEditingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowEdit)>;
using TTVEditedEvent = std::function<void(TObject* Sender, TTreeNode* Node, AnsiString& S)>;
using TTVCompareEvent = std::function<void(TObject* Sender, TTreeNode* Node1, TTreeNode* Node2,
                                           int Data, int& Compare)>;

// The tree view control. The node operations below are the dynamic operations that a derived
// class overrides (CanExpand, Change ...); the message handlers (WMKeyDown, WMLButtonDown,
// WMRButtonDown, CNNotify) run BEFORE the inherited handling moves the selection, so a derived
// class that overrides one sees the input first and then calls the inherited one.
class TCustomTreeView : public TWinControl {
public:
    explicit TCustomTreeView(TComponent* AOwner);
    ~TCustomTreeView() override;

    TTreeNodes& Items() { return *FItems; }
    const TTreeNodes& Items() const { return *FItems; }

    TTreeNode* Selected() const { return FSelected; }
    // Selects the node (null: none); its collapsed ancestors expand first. Change fires when
    // the selection moved.
    void SetSelected(TTreeNode* node);

    TSortType SortType() const { return FSortType; }
    void SetSortType(TSortType sortType);
    bool AlphaSort();
    bool CustomSort(TTreeNode::TTVCompare compare, LPARAM data);
    // Expands (collapses) every node, each through CanExpand (CanCollapse).
    void FullExpand();
    void FullCollapse();

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v);
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool v);
    int Indent() const { return FIndent; }
    void SetIndent(int v);
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool v);
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool v);
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool v);
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool v) { FRightClickSelect = v; }
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* images);
    TCustomImageList* StateImages() const { return FStateImages; }
    void SetStateImages(TCustomImageList* images);
    // Height of one row in client coordinates (the model's rows: 18 pixels unless set).
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int v) { FItemHeight = v > 0 ? v : 1; }

    // Geometry of the shown rows: row r (r-th visible node) spans y = r * ItemHeight.
    TTreeNode* GetNodeAt(int x, int y) const;
    TRect NodeRect(const TTreeNode* node) const;
    TTreeNode* TopItem() const { return Items().GetFirstNode(); }

    // The images a backend draws for a node: OnGetImageIndex / OnGetSelectedIndex may set
    // them first.
    int NodeImageIndex(TTreeNode* node);
    int NodeSelectedIndex(TTreeNode* node);

    // Input entry points (a person's actions; tests call them too). Exceptions escaping event
    // handlers go to the application's HandleException.
    // A click on a node (null: on empty space): mouse-button-down message (WMLButtonDown /
    // WMRButtonDown), OnMouseDown, the selection moves (left button, or right with
    // RightClickSelect), Change, OnMouseUp; for the right button then the popup menu
    // (OnPopup first). at: the client point (else the node's row).
    void ClickNode(TTreeNode* node, TMouseButton button = mbLeft, TShiftState shift = 0,
                   const TPoint* at = nullptr);
    // A right-click at a client point: the node there (if any) is the clicked one.
    void RightClick(int x, int y);
    // A double-click: the click, OnDblClick, then the node's expansion toggles.
    void DoubleClickNode(TTreeNode* node);
    // A click on the node's expand button: Expand (CanExpand first) or Collapse.
    void ExpandNode(TTreeNode* node);
    void CollapseNode(TTreeNode* node);
    // The end of an in-place label edit (newText null: cancelled), delivered as CN_NOTIFY
    // with TVN_ENDLABELEDITA.
    void EndLabelEdit(TTreeNode* node, const AnsiString* newText);

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVCollapsingEvent OnCollapsing;
    TTVExpandedEvent OnCollapsed;
    TTVExpandedEvent OnDeletion;
    TTVExpandedEvent OnGetImageIndex;
    TTVExpandedEvent OnGetSelectedIndex;
    TTVEditingEvent OnEditing;
    TTVEditedEvent OnEdited;
    TTVCompareEvent OnCompare;

    // Dynamic operations.
    // Asked before a node expands; the inherited answer fires OnExpanding.
    virtual bool CanExpand(TTreeNode* Node);
    virtual void Expand(TTreeNode* Node);
    virtual bool CanCollapse(TTreeNode* Node);
    virtual void Collapse(TTreeNode* Node);
    virtual bool CanChange(TTreeNode* Node);
    // The selection changed; the inherited one fires OnChange.
    virtual void Change(TTreeNode* Node);
    virtual void Delete(TTreeNode* Node);
    virtual bool CanEdit(TTreeNode* Node);
    virtual void Edit(const TVITEMA& Item);
    virtual void GetImageIndex(TTreeNode* Node);
    virtual void GetSelectedIndex(TTreeNode* Node);

    void Dispatch(TMessage& Message) override;
    void NotifyChanged(TUIChange what, const void* detail = nullptr) override;

protected:
    // The inherited handling of a key: VK_UP/VK_DOWN/VK_HOME/VK_END/VK_PRIOR/VK_NEXT move the
    // selection among the shown nodes, VK_LEFT collapses or goes to the parent, VK_RIGHT
    // expands or goes to the first child, VK_ADD/VK_SUBTRACT/VK_MULTIPLY expand and collapse.
    void WMKeyDown(TWMKeyDown& Message) override;
    void WMLButtonDown(TWMLButtonDown& Message) override;
    void WMRButtonDown(TWMRButtonDown& Message) override;
    // The inherited handling of notifications: a finished label edit with a text sets it
    // (after OnEdited).
    void CNNotify(TWMNotify& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    void MouseButtonDown(TWMMouse& Message, TMouseButton button);
    void SelectForKey(TTreeNode* node);
    int CompareNodes(TTreeNode* a, TTreeNode* b, TTreeNode::TTVCompare compare, LPARAM data);
    void SortChildren(TTreeNode* parent, TTreeNode::TTVCompare compare, LPARAM data,
                      bool recursive);
    // The node (sibling list) re-sorted when a node's text or data changes.
    void Resort(TTreeNode* node, bool textChanged);

    TTreeNodes* FItems;
    TTreeNode* FSelected = nullptr;
    TTreeNode* FHitNode = nullptr;  // the node under the current mouse message
    bool FHitNodeSet = false;
    TSortType FSortType = stNone;
    bool FReadOnly = false;
    bool FHideSelection = true;
    int FIndent = 19;
    bool FShowButtons = true;
    bool FShowLines = true;
    bool FShowRoot = true;
    bool FRightClickSelect = false;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FStateImages = nullptr;
    int FItemHeight = 18;
    bool FClearing = false;
};

// The tree view as forms place it.
class TTreeView : public TCustomTreeView {
public:
    explicit TTreeView(TComponent* AOwner) : TCustomTreeView(AOwner) {}
};
