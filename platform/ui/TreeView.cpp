#include "platform/ui/TreeView.h"

#include <algorithm>

#include "platform/ui/Forms.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/StableSort.h"

namespace {
// Text order of the tree: letters without regard to case first, then byte order.
int CompareNodeTexts(const AnsiString& a, const AnsiString& b)
{
    AnsiString la = AnsiLowerCase(a), lb = AnsiLowerCase(b);
    int r = la.compare(lb);
    if (r == 0) r = a.compare(b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

bool SortsByText(TSortType t)
{
    return t == stText || t == stBoth;
}
bool SortsByData(TSortType t)
{
    return t == stData || t == stBoth;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// TTreeNode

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

// ---------------------------------------------------------------------------------------------
// TTreeNodes

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : FOwner(owner), FRoot(new TTreeNode(this))
{
    FRoot->FExpanded = true;
}

TTreeNodes::~TTreeNodes()
{
    for (TTreeNode* n : FRoot->FChildren) FreeSubtree(n);
    delete FRoot;
}

TTreeNode* TTreeNodes::Item(int index) const
{
    if (index < 0 || index >= FCount)
        throw Exception("Tree view index out of range (" + IntToStr(index) + ")");
    TTreeNode* n = GetFirstNode();
    for (int i = 0; i < index && n; ++i) n = n->GetNext();
    return n;
}

TTreeNode* TTreeNodes::GetNode(HTREEITEM item) const
{
    auto* node = reinterpret_cast<const TTreeNode*>(item);
    return FLive.count(node) ? const_cast<TTreeNode*>(node) : nullptr;
}

TTreeNode* TTreeNodes::InsertNode(TTreeNode* parent, size_t position, const AnsiString& text,
                                  void* data)
{
    if (!parent) parent = FRoot;
    auto& siblings = parent->FChildren;
    if (SortsByText(FOwner->SortType())) {
        position = 0;
        while (position < siblings.size() && CompareNodeTexts(siblings[position]->FText, text) <= 0)
            ++position;
    }
    position = std::min(position, siblings.size());
    auto* node = new TTreeNode(this);
    node->FParent = parent;
    node->FText = text;
    node->FData = data;
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(position), node);
    parent->Renumber(position);
    FLive.insert(node);
    ++FCount;
    FOwner->NotifyChanged(TUIChange::Items, node);
    return node;
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const AnsiString& text)
{
    return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const AnsiString& text, void* data)
{
    TTreeNode* p = parent ? parent : FRoot;
    return InsertNode(p, p->FChildren.size(), text, data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const AnsiString& text)
{
    return AddChildObjectFirst(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObjectFirst(TTreeNode* parent, const AnsiString& text, void* data)
{
    return InsertNode(parent, 0, text, data);
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const AnsiString& text)
{
    return AddObject(sibling, text, nullptr);
}

TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const AnsiString& text, void* data)
{
    return AddChildObject(sibling ? sibling->Parent() : nullptr, text, data);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const AnsiString& text)
{
    return InsertObject(sibling, text, nullptr);
}

TTreeNode* TTreeNodes::InsertObject(TTreeNode* sibling, const AnsiString& text, void* data)
{
    if (!sibling) return AddChildObject(nullptr, text, data);
    return InsertNode(sibling->FParent, static_cast<size_t>(sibling->FIndex), text, data);
}

bool TTreeNodes::DeletionRefused(const TTreeNode* node) const
{
    // A node whose subtree is being deleted already (a handler deleting an ancestor of the
    // node whose deletion event it is handling) stays until that deletion ends.
    for (const TTreeNode* root : FDeleting)
        if (root == node || root->HasAsParent(node) || node->HasAsParent(root)) return true;
    return false;
}

void TTreeNodes::Delete(TTreeNode* node)
{
    if (!node || node->FOwner != this || node->FDeleting || DeletionRefused(node)) return;
    TCustomTreeView* tree = FOwner;
    TTreeNode* selected = tree->FSelected;
    bool selectionGone = selected && (selected == node || selected->HasAsParent(node));
    TTreeNode* newSelection = nullptr;
    if (selectionGone) {
        newSelection = node->GetNextSibling();
        if (!newSelection) newSelection = node->GetPrevSibling();
        if (!newSelection) newSelection = node->Parent();
        tree->FSelected = newSelection;
    }
    TTreeNode* parent = node->FParent;
    RemoveChildren(parent, static_cast<size_t>(node->FIndex),
                   static_cast<size_t>(node->FIndex) + 1);
    if (selectionGone && !tree->FClearing) {
        tree->NotifyChanged(TUIChange::Selection, newSelection);
        tree->Change(newSelection);
    }
}

void TTreeNodes::Clear()
{
    if (FRoot->FChildren.empty()) return;
    TCustomTreeView* tree = FOwner;
    bool hadSelection = tree->FSelected != nullptr;
    tree->FSelected = nullptr;
    RemoveChildren(FRoot, 0, FRoot->FChildren.size());
    if (hadSelection && !tree->FClearing) {
        tree->NotifyChanged(TUIChange::Selection, nullptr);
        tree->Change(nullptr);
    }
}

void TTreeNodes::RemoveChildren(TTreeNode* parent, size_t from, size_t to)
{
    std::vector<TTreeNode*> doomed(parent->FChildren.begin() + static_cast<std::ptrdiff_t>(from),
                                   parent->FChildren.begin() + static_cast<std::ptrdiff_t>(to));
    for (TTreeNode* n : doomed) n->MarkDeleting();
    const bool all = parent == FRoot && from == 0 && to == parent->FChildren.size();
    if (all) FOwner->NotifyChanged(TUIChange::ItemDeleting, nullptr);
    for (TTreeNode* n : doomed) {
        FDeleting.push_back(n);
        try {
            FireDeletion(n, !all);
        } catch (...) {
            FDeleting.pop_back();
            // The nodes go even when a deletion handler fails; the error passes on.
            auto& c = parent->FChildren;
            c.erase(std::remove_if(c.begin(), c.end(), [](TTreeNode* x) { return x->FDeleting; }),
                    c.end());
            parent->Renumber(0);
            for (TTreeNode* d : doomed) FreeSubtree(d);
            throw;
        }
        FDeleting.pop_back();
    }
    auto& c = parent->FChildren;
    c.erase(std::remove_if(c.begin(), c.end(), [](TTreeNode* x) { return x->FDeleting; }), c.end());
    parent->Renumber(0);
    for (TTreeNode* n : doomed) FreeSubtree(n);
    if (!all)
        FOwner->NotifyChanged(TUIChange::Items, parent == FRoot ? nullptr : parent);
    else
        FOwner->NotifyChanged(TUIChange::Items, nullptr);
}

void TTreeNodes::FireDeletion(TTreeNode* node, bool reportEach)
{
    // Children first; the node is still linked, with its text and data, when its event runs.
    for (size_t i = 0; i < node->FChildren.size(); ++i)
        FireDeletion(node->FChildren[i], reportEach);
    if (reportEach) FOwner->NotifyChanged(TUIChange::ItemDeleting, node);
    FOwner->Delete(node);
}

void TTreeNodes::FreeSubtree(TTreeNode* node)
{
    for (TTreeNode* child : node->FChildren) FreeSubtree(child);
    node->FChildren.clear();
    if (FLive.erase(node)) --FCount;
    delete node;
}

void TTreeNodes::BeginUpdate()
{
    FOwner->BeginDrawUpdate();
}

void TTreeNodes::EndUpdate()
{
    FOwner->EndDrawUpdate();
}

bool TTreeNodes::Updating() const
{
    return FOwner->DrawUpdating();
}

// ---------------------------------------------------------------------------------------------
// TCustomTreeView

TCustomTreeView::TCustomTreeView(TComponent* AOwner)
    : TWinControl(AOwner), FItems(new TTreeNodes(this))
{
    SetColor(clWindow);
    SetTabStop(true);
}

TCustomTreeView::~TCustomTreeView()
{
    // The nodes go with the control: OnDeletion still fires for each (their owners free their
    // data there), the selection is not reported any more.
    FClearing = true;
    FSelected = nullptr;
    try {
        FItems->Clear();
    } catch (...) {
    }
    delete FItems;
    FItems = nullptr;
}

void TCustomTreeView::SetSelected(TTreeNode* node)
{
    if (node == FSelected) return;
    if (node && (node->FOwner != FItems || node->FDeleting)) return;
    if (!CanChange(node)) return;
    if (node) node->MakeVisible();
    if (node && !FItems->FLive.count(node)) return;  // a handler deleted it meanwhile
    FSelected = node;
    NotifyChanged(TUIChange::Selection, node);
    Change(node);
}

void TCustomTreeView::SetSortType(TSortType sortType)
{
    if (sortType == FSortType) return;
    FSortType = sortType;
    if (SortsByText(sortType) || (SortsByData(sortType) && OnCompare)) AlphaSort();
}

bool TCustomTreeView::AlphaSort()
{
    return CustomSort(nullptr, 0);
}

bool TCustomTreeView::CustomSort(TTreeNode::TTVCompare compare, LPARAM data)
{
    SortChildren(FItems->FRoot, compare, data, true);
    return true;
}

void TCustomTreeView::FullExpand()
{
    for (size_t i = 0; i < FItems->FRoot->FChildren.size(); ++i)
        FItems->FRoot->FChildren[i]->Expand(true);
}

void TCustomTreeView::FullCollapse()
{
    for (size_t i = 0; i < FItems->FRoot->FChildren.size(); ++i)
        FItems->FRoot->FChildren[i]->Collapse(true);
}

int TCustomTreeView::CompareNodes(TTreeNode* a, TTreeNode* b, TTreeNode::TTVCompare compare,
                                  LPARAM data)
{
    if (compare) return compare(a, b, data);
    if (OnCompare) {
        int result = 0;
        OnCompare(this, a, b, static_cast<int>(data), result);
        return result;
    }
    return CompareNodeTexts(a->Text(), b->Text());
}

void TCustomTreeView::SortChildren(TTreeNode* parent, TTreeNode::TTVCompare compare, LPARAM data,
                                   bool recursive)
{
    StableMergeSort(parent->FChildren,
                    [&](TTreeNode* a, TTreeNode* b) { return CompareNodes(a, b, compare, data); });
    parent->Renumber(0);
    NotifyChanged(TUIChange::Items, parent == FItems->FRoot ? nullptr : parent);
    if (recursive)
        for (size_t i = 0; i < parent->FChildren.size(); ++i)
            if (!parent->FChildren[i]->FChildren.empty())
                SortChildren(parent->FChildren[i], compare, data, true);
}

void TCustomTreeView::Resort(TTreeNode* node, bool textChanged)
{
    if (node->FDeleting) return;
    bool sort = textChanged ? SortsByText(FSortType) : (SortsByData(FSortType) && OnCompare);
    if (sort) SortChildren(node->FParent, nullptr, 0, false);
}

void TCustomTreeView::SetReadOnly(bool v)
{
    if (v == FReadOnly) return;
    FReadOnly = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomTreeView::SetHideSelection(bool v)
{
    if (v == FHideSelection) return;
    FHideSelection = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomTreeView::SetIndent(int v)
{
    if (v == FIndent) return;
    FIndent = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomTreeView::SetShowButtons(bool v)
{
    if (v == FShowButtons) return;
    FShowButtons = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomTreeView::SetShowLines(bool v)
{
    if (v == FShowLines) return;
    FShowLines = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomTreeView::SetShowRoot(bool v)
{
    if (v == FShowRoot) return;
    FShowRoot = v;
    NotifyChanged(TUIChange::Options);
}

void TCustomTreeView::SetImages(TCustomImageList* images)
{
    if (images == FImages) return;
    if (FImages && FImages != FStateImages) RemoveFreeNotification(FImages);
    FImages = images;
    if (images) FreeNotification(images);
    NotifyChanged(TUIChange::Picture);
}

void TCustomTreeView::SetStateImages(TCustomImageList* images)
{
    if (images == FStateImages) return;
    if (FStateImages && FStateImages != FImages) RemoveFreeNotification(FStateImages);
    FStateImages = images;
    if (images) FreeNotification(images);
    NotifyChanged(TUIChange::Picture);
}

void TCustomTreeView::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    if (Operation != opRemove) return;
    if (AComponent == FImages) FImages = nullptr;
    if (AComponent == FStateImages) FStateImages = nullptr;
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const
{
    if (y < 0 || x < 0) return nullptr;
    int row = y / FItemHeight;
    TTreeNode* n = FItems->GetFirstNode();
    for (int r = 0; n && r < row; ++r) n = n->GetNextVisible();
    return n;
}

TRect TCustomTreeView::NodeRect(const TTreeNode* node) const
{
    if (!node || !node->IsVisible()) return TRect();
    int row = 0;
    for (const TTreeNode* n = FItems->GetFirstNode(); n && n != node; n = n->GetNextVisible())
        ++row;
    int width = Width() > 0 ? Width() : 200;
    return TRect(0, row * FItemHeight, width, (row + 1) * FItemHeight);
}

int TCustomTreeView::NodeImageIndex(TTreeNode* node)
{
    GetImageIndex(node);
    return node->ImageIndex();
}

int TCustomTreeView::NodeSelectedIndex(TTreeNode* node)
{
    GetSelectedIndex(node);
    return node->SelectedIndex();
}

// Dynamic operations ---------------------------------------------------------------------------

bool TCustomTreeView::CanExpand(TTreeNode* Node)
{
    bool allow = true;
    if (OnExpanding) OnExpanding(this, Node, allow);
    return allow;
}

void TCustomTreeView::Expand(TTreeNode* Node)
{
    if (OnExpanded) OnExpanded(this, Node);
}

bool TCustomTreeView::CanCollapse(TTreeNode* Node)
{
    bool allow = true;
    if (OnCollapsing) OnCollapsing(this, Node, allow);
    return allow;
}

void TCustomTreeView::Collapse(TTreeNode* Node)
{
    if (OnCollapsed) OnCollapsed(this, Node);
}

bool TCustomTreeView::CanChange(TTreeNode* Node)
{
    bool allow = true;
    if (OnChanging) OnChanging(this, Node, allow);
    return allow;
}

void TCustomTreeView::Change(TTreeNode* Node)
{
    if (OnChange) OnChange(this, Node);
}

void TCustomTreeView::Delete(TTreeNode* Node)
{
    if (OnDeletion) OnDeletion(this, Node);
}

bool TCustomTreeView::CanEdit(TTreeNode* Node)
{
    if (FReadOnly) return false;
    bool allow = true;
    if (OnEditing) OnEditing(this, Node, allow);
    return allow;
}

void TCustomTreeView::Edit(const TVITEMA& Item)
{
    TTreeNode* node = FItems->GetNode(Item.hItem);
    if (!node || !Item.pszText) return;
    AnsiString text(Item.pszText);
    if (OnEdited) OnEdited(this, node, text);
    if (FItems->GetNode(Item.hItem)) node->SetText(text);
}

void TCustomTreeView::GetImageIndex(TTreeNode* Node)
{
    if (OnGetImageIndex) OnGetImageIndex(this, Node);
}

void TCustomTreeView::GetSelectedIndex(TTreeNode* Node)
{
    if (OnGetSelectedIndex) OnGetSelectedIndex(this, Node);
}

// Messages -------------------------------------------------------------------------------------

void TCustomTreeView::Dispatch(TMessage& Message)
{
    TWinControl::Dispatch(Message);
}

void TCustomTreeView::SelectForKey(TTreeNode* node)
{
    if (node) SetSelected(node);
}

void TCustomTreeView::WMKeyDown(TWMKeyDown& Message)
{
    WORD key = Message.CharCode;
    if (!DoKeyDown(key, KeyDataToShiftState(Message.KeyData))) return;
    TTreeNode* selected = FSelected;
    TTreeNode* first = FItems->GetFirstNode();
    switch (key) {
        case VK_DOWN:
            SelectForKey(selected ? selected->GetNextVisible() : first);
            break;
        case VK_UP:
            SelectForKey(selected ? selected->GetPrevVisible() : first);
            break;
        case VK_HOME:
            SelectForKey(first);
            break;
        case VK_END: {
            TTreeNode* last = FItems->FRoot->GetLastChild();
            while (last && last->Expanded() && last->GetLastChild()) last = last->GetLastChild();
            SelectForKey(last);
            break;
        }
        case VK_NEXT:
        case VK_PRIOR: {
            int page = std::max(1, ClientHeight() / FItemHeight - 1);
            TTreeNode* target = selected ? selected : first;
            for (int i = 0; i < page && target; ++i) {
                TTreeNode* next =
                    key == VK_NEXT ? target->GetNextVisible() : target->GetPrevVisible();
                if (!next) break;
                target = next;
            }
            SelectForKey(target);
            break;
        }
        case VK_LEFT:
            if (selected) {
                if (selected->Expanded())
                    selected->Collapse(false);
                else
                    SelectForKey(selected->Parent());
            }
            break;
        case VK_RIGHT:
            if (selected) {
                if (!selected->Expanded() && selected->HasChildren())
                    selected->Expand(false);
                else if (selected->Expanded())
                    SelectForKey(selected->GetFirstChild());
            }
            break;
        case VK_ADD:
            if (selected) selected->Expand(false);
            break;
        case VK_SUBTRACT:
            if (selected) selected->Collapse(false);
            break;
        case VK_MULTIPLY:
            if (selected) selected->Expand(true);
            break;
        default:
            break;
    }
}

void TCustomTreeView::MouseButtonDown(TWMMouse& Message, TMouseButton button)
{
    TTreeNode* node = FHitNodeSet ? FHitNode : GetNodeAt(Message.XPos, Message.YPos);
    TShiftState shift = 0;
    if (Message.Keys & MK_SHIFT) shift |= ssShift;
    if (Message.Keys & MK_CONTROL) shift |= ssCtrl;
    shift |= button == mbLeft ? ssLeft : ssRight;
    MouseDown(button, shift, Message.XPos, Message.YPos);
    if (node && !FItems->FLive.count(node)) return;  // the mouse-down handler deleted it
    if (node && (button == mbLeft || FRightClickSelect)) SetSelected(node);
}

void TCustomTreeView::WMLButtonDown(TWMLButtonDown& Message)
{
    MouseButtonDown(Message, mbLeft);
}

void TCustomTreeView::WMRButtonDown(TWMRButtonDown& Message)
{
    MouseButtonDown(Message, mbRight);
}

void TCustomTreeView::CNNotify(TWMNotify& Message)
{
    if (Message.NMHdr->code == TVN_ENDLABELEDITA) {
        auto* info = reinterpret_cast<NMTVDISPINFOA*>(Message.NMHdr);
        if (info->item.pszText) Edit(info->item);
    }
}

// Input entry points ---------------------------------------------------------------------------

void TCustomTreeView::ClickNode(TTreeNode* node, TMouseButton button, TShiftState shift,
                                const TPoint* at)
{
    Application->RunGuarded(this, [&] {
        if (!Enabled()) return;
        TPoint p;
        if (at) {
            p = *at;
        } else if (node) {
            TRect r = NodeRect(node);
            p = TPoint((node->Level() + 1) * FIndent + 4, r.Top + FItemHeight / 2);
        } else {
            int rows = 0;
            for (TTreeNode* n = FItems->GetFirstNode(); n; n = n->GetNextVisible()) ++rows;
            p = TPoint(4, rows * FItemHeight + FItemHeight / 2);
        }
        WPARAM keys = button == mbLeft ? MK_LBUTTON : MK_RBUTTON;
        if (shift & ssShift) keys |= MK_SHIFT;
        if (shift & ssCtrl) keys |= MK_CONTROL;
        LPARAM point = static_cast<LPARAM>(
            (static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16) | static_cast<uint16_t>(p.x));
        FHitNode = node;
        FHitNodeSet = true;
        try {
            if (button == mbMiddle)
                MouseDown(button, shift, p.x, p.y);
            else
                Perform(button == mbLeft ? WM_LBUTTONDOWN : WM_RBUTTONDOWN, keys, point);
        } catch (...) {
            FHitNodeSet = false;
            FHitNode = nullptr;
            throw;
        }
        FHitNodeSet = false;
        FHitNode = nullptr;
        MouseUp(button, shift, p.x, p.y);
        if (button == mbLeft)
            Click();
        else if (button == mbRight)
            DoContextPopup(p);
    });
}

void TCustomTreeView::RightClick(int x, int y)
{
    TPoint p(x, y);
    ClickNode(GetNodeAt(x, y), mbRight, 0, &p);
}

void TCustomTreeView::DoubleClickNode(TTreeNode* node)
{
    Application->RunGuarded(this, [&] {
        if (!Enabled()) return;
        ClickNode(node);
        DblClick();
        if (node && FItems->FLive.count(node) && node->HasChildren())
            node->SetExpanded(!node->Expanded());
    });
}

void TCustomTreeView::ExpandNode(TTreeNode* node)
{
    Application->RunGuarded(this, [&] {
        if (node && Enabled()) node->Expand(false);
    });
}

void TCustomTreeView::CollapseNode(TTreeNode* node)
{
    Application->RunGuarded(this, [&] {
        if (node && Enabled()) node->Collapse(false);
    });
}

void TCustomTreeView::EndLabelEdit(TTreeNode* node, const AnsiString* newText)
{
    Application->RunGuarded(this, [&] {
        if (!node) return;
        NMTVDISPINFOA info{};
        info.hdr.hwndFrom = Handle();
        info.hdr.code = TVN_ENDLABELEDITA;
        info.item.mask = TVIF_HANDLE | TVIF_PARAM;
        info.item.hItem = node->ItemId();
        info.item.lParam = reinterpret_cast<LPARAM>(node);
        std::vector<char> text;
        if (newText) {
            text.assign(newText->begin(), newText->end());
            text.push_back('\0');
            info.item.mask |= TVIF_TEXT;
            info.item.pszText = text.data();
            info.item.cchTextMax = static_cast<int>(text.size());
        }
        Perform(CN_NOTIFY, 0, reinterpret_cast<LPARAM>(&info.hdr));
    });
}

void TCustomTreeView::NotifyChanged(TUIChange what, const void* detail)
{
    // A tree being destroyed reports nothing more; the backend hears of its destruction.
    if (!FClearing) TWinControl::NotifyChanged(what, detail);
}
