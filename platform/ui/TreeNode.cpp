#include "platform/ui/TreeNode.h"

#include "platform/ui/TreeView.h"

TCustomTreeView* TTreeNode::TreeView() const
{
    return FOwner->Owner();
}

TTreeNode* TTreeNode::Parent() const
{
    return FParent == FOwner->FRoot ? nullptr : FParent;
}

void TTreeNode::SetText(const AnsiString& text)
{
    if (text == FText) return;
    FText = text;
    TreeView()->NotifyChanged(TUIChange::Items, this);
    TreeView()->Resort(this, true);
}

void TTreeNode::SetData(void* data)
{
    FData = data;
    TreeView()->Resort(this, false);
}

void TTreeNode::SetImageIndex(int index)
{
    if (index == FImageIndex) return;
    FImageIndex = index;
    TreeView()->NotifyChanged(TUIChange::Items, this);
}

void TTreeNode::SetSelectedIndex(int index)
{
    if (index == FSelectedIndex) return;
    FSelectedIndex = index;
    TreeView()->NotifyChanged(TUIChange::Items, this);
}

void TTreeNode::SetStateIndex(int index)
{
    if (index == FStateIndex) return;
    FStateIndex = index;
    TreeView()->NotifyChanged(TUIChange::Items, this);
}

int TTreeNode::Level() const
{
    int level = 0;
    for (const TTreeNode* p = Parent(); p; p = p->Parent()) ++level;
    return level;
}

int TTreeNode::AbsoluteIndex() const
{
    int index = 0;
    for (const TTreeNode* n = FOwner->GetFirstNode(); n; n = n->GetNext(), ++index)
        if (n == this) return index;
    return -1;
}

void TTreeNode::SetHasChildren(bool value)
{
    if (value == FHasChildren) return;
    FHasChildren = value;
    TreeView()->NotifyChanged(TUIChange::Items, this);
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    const auto& siblings = FParent->FChildren;
    size_t next = static_cast<size_t>(FIndex) + 1;
    return next < siblings.size() ? siblings[next] : nullptr;
}

TTreeNode* TTreeNode::GetPrevSibling() const
{
    return FIndex > 0 ? FParent->FChildren[static_cast<size_t>(FIndex) - 1] : nullptr;
}

TTreeNode* TTreeNode::GetNext() const
{
    if (!FChildren.empty()) return FChildren.front();
    for (const TTreeNode* n = this; n && n != FOwner->FRoot; n = n->FParent)
        if (TTreeNode* s = n->GetNextSibling()) return s;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const
{
    TTreeNode* prev = GetPrevSibling();
    if (!prev) return Parent();
    while (!prev->FChildren.empty()) prev = prev->FChildren.back();
    return prev;
}

TTreeNode* TTreeNode::GetNextVisible() const
{
    if (FExpanded && !FChildren.empty()) return FChildren.front();
    for (const TTreeNode* n = this; n && n != FOwner->FRoot; n = n->FParent)
        if (TTreeNode* s = n->GetNextSibling()) return s;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrevVisible() const
{
    TTreeNode* prev = GetPrevSibling();
    if (!prev) return Parent();
    while (prev->FExpanded && !prev->FChildren.empty()) prev = prev->FChildren.back();
    return prev;
}

bool TTreeNode::IsVisible() const
{
    for (const TTreeNode* p = Parent(); p; p = p->Parent())
        if (!p->FExpanded) return false;
    return true;
}

bool TTreeNode::HasAsParent(const TTreeNode* node) const
{
    if (!node) return false;
    for (const TTreeNode* p = Parent(); p; p = p->Parent())
        if (p == node) return true;
    return false;
}

void TTreeNode::SetExpanded(bool expanded)
{
    if (expanded)
        Expand(false);
    else
        Collapse(false);
}

void TTreeNode::Expand(bool recursive)
{
    TTreeNodes* owner = FOwner;
    TCustomTreeView* tree = TreeView();
    if (!FExpanded && HasChildren()) {
        bool allowed = tree->CanExpand(this);
        if (!owner->FLive.count(this)) return;  // the handler deleted the node
        if (allowed && FChildren.empty()) {
            // Announced children that never came: the expand button goes.
            SetHasChildren(false);
        } else if (allowed) {
            FExpanded = true;
            tree->NotifyChanged(TUIChange::Expanded, this);
            tree->Expand(this);
        }
    }
    if (recursive)
        for (size_t i = 0; i < FChildren.size(); ++i) FChildren[i]->Expand(true);
}

void TTreeNode::Collapse(bool recursive)
{
    TTreeNodes* owner = FOwner;
    TCustomTreeView* tree = TreeView();
    if (FExpanded) {
        bool allowed = tree->CanCollapse(this);
        if (!owner->FLive.count(this)) return;  // the handler deleted the node
        if (allowed) {
            FExpanded = false;
            tree->NotifyChanged(TUIChange::Expanded, this);
            // A selection that the collapse hides moves to the collapsed node.
            if (tree->Selected() && tree->Selected()->HasAsParent(this)) tree->SetSelected(this);
            tree->Collapse(this);
        }
    }
    if (recursive)
        for (size_t i = 0; i < FChildren.size(); ++i) FChildren[i]->Collapse(true);
}

void TTreeNode::MakeVisible()
{
    std::vector<TTreeNode*> ancestors;
    for (TTreeNode* p = Parent(); p; p = p->Parent()) ancestors.push_back(p);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
        if (!(*it)->FExpanded) (*it)->Expand(false);
}

bool TTreeNode::Selected() const
{
    return TreeView()->Selected() == this;
}

void TTreeNode::SetSelected(bool selected)
{
    TCustomTreeView* tree = TreeView();
    if (selected)
        tree->SetSelected(this);
    else if (tree->Selected() == this)
        tree->SetSelected(nullptr);
}

void TTreeNode::Delete()
{
    FOwner->Delete(this);
}

void TTreeNode::DeleteChildren()
{
    TCustomTreeView* tree = TreeView();
    if (FChildren.empty()) {
        SetHasChildren(false);
        return;
    }
    if (FOwner->DeletionRefused(this)) return;
    TTreeNode* selected = tree->FSelected;
    bool selectionGone = selected && selected->HasAsParent(this);
    if (selectionGone) tree->FSelected = this;
    FOwner->RemoveChildren(this, 0, FChildren.size());
    FHasChildren = false;
    FExpanded = false;
    tree->NotifyChanged(TUIChange::Items, this);
    if (selectionGone && !tree->FClearing) {
        tree->NotifyChanged(TUIChange::Selection, this);
        tree->Change(this);
    }
}

bool TTreeNode::CustomSort(TTVCompare compare, LPARAM data)
{
    TreeView()->SortChildren(this, compare, data, false);
    return true;
}

bool TTreeNode::EditText()
{
    return TreeView()->CanEdit(this);
}

void TTreeNode::MarkDeleting()
{
    FDeleting = true;
    for (TTreeNode* child : FChildren) child->MarkDeleting();
}

void TTreeNode::Renumber(size_t from)
{
    for (size_t i = from; i < FChildren.size(); ++i) FChildren[i]->FIndex = static_cast<int>(i);
}
