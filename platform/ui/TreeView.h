// The tree view control (TCustomTreeView): its selection, expansion, sorting, label edit and
// the inherited handling of its messages. Its nodes (TTreeNode) live in a node collection
// (TTreeNodes); a person's input reaches it as messages that TTreeViewMessages makes.
#pragma once

#include <functional>

#include "platform/ui/Controls.h"
#include "platform/ui/TreeNode.h"
#include "platform/ui/TreeNodes.h"
#include "platform/ui/TypeAhead.h"

class TCustomImageList;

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
    void SetStateImages(TCustomImageList* images);
    // Height of one row in client coordinates (the model's rows: 18 pixels unless set).
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int v) { FItemHeight = v > 0 ? v : 1; }

    // Geometry of the shown rows: row r (r-th visible node) spans y = r * ItemHeight.
    TTreeNode* GetNodeAt(int x, int y) const;
    TRect NodeRect(const TTreeNode* node) const;

    // The images a backend draws for a node: OnGetImageIndex / OnGetSelectedIndex may set
    // them first.
    int NodeImageIndex(TTreeNode* node);
    int NodeSelectedIndex(TTreeNode* node);

    // Input entry points (a person's actions; tests call them too). Exceptions escaping event
    // handlers go to the application's HandleException.
    // A click on a node (null: on empty space): mouse-button-down message (WMLButtonDown /
    // WMRButtonDown) that names the node as its hit, OnMouseDown, the selection moves (left button,
    // or right with RightClickSelect), Change, OnMouseUp; for the right button then the popup menu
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
    void NotifyChanged(TUIChange what, const TUIChangeDetail& detail = {}) override;

protected:
    // The inherited handling of a key: VK_UP/VK_DOWN/VK_HOME/VK_END/VK_PRIOR/VK_NEXT move the
    // selection among the shown nodes, VK_LEFT collapses or goes to the parent, VK_RIGHT
    // expands or goes to the first child, VK_ADD/VK_SUBTRACT/VK_MULTIPLY expand and collapse.
    void WMKeyDown(TWMKeyDown& Message) override;
    // The inherited handling of a typed character: after OnKeyPress, the shown node whose text
    // begins with what was typed is selected (TTypeAhead), as a key's move selects.
    void WMChar(TWMChar& Message) override;
    void WMLButtonDown(TWMLButtonDown& Message) override;
    void WMRButtonDown(TWMRButtonDown& Message) override;
    // The inherited handling of notifications: a finished label edit with a text sets it
    // (after OnEdited).
    void CNNotify(TWMNotify& Message) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    friend class TTreeViewMessages;
    // The node a mouse message hit: the one its sender names, else the one at its point.
    TTreeNode* HitNode(const TWMMouse& Message) const;
    void MouseButtonDown(TWMMouse& Message, TMouseButton button);
    void SelectForKey(TTreeNode* node);
    int CompareNodes(TTreeNode* a, TTreeNode* b, TTreeNode::TTVCompare compare, LPARAM data);
    void SortChildren(TTreeNode* parent, TTreeNode::TTVCompare compare, LPARAM data,
                      bool recursive);
    // The node (sibling list) re-sorted when a node's text or data changes.
    void Resort(TTreeNode* node, bool textChanged);
    // Where a new node with that text goes among parent's children: at the position asked
    // for, or by its text when the tree sorts by text.
    size_t InsertPosition(const TTreeNode* parent, size_t requested, const AnsiString& text) const;

    TTreeNodes* FItems;
    TTreeNode* FSelected = nullptr;
    TTypeAhead FTypeAhead;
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
