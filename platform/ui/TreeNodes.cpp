#include "platform/ui/TreeNodes.h"

#include <algorithm>

#include "platform/ui/TreeView.h"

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
    position = FOwner->InsertPosition(parent, position, text);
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
        tree->NotifyChanged(TUIChange::Selection);
        tree->Change(nullptr);
    }
}

void TTreeNodes::RemoveChildren(TTreeNode* parent, size_t from, size_t to)
{
    std::vector<TTreeNode*> doomed(parent->FChildren.begin() + static_cast<std::ptrdiff_t>(from),
                                   parent->FChildren.begin() + static_cast<std::ptrdiff_t>(to));
    for (TTreeNode* n : doomed) n->MarkDeleting();
    const bool all = parent == FRoot && from == 0 && to == parent->FChildren.size();
    if (all) FOwner->NotifyChanged(TUIChange::ItemDeleting);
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
        FOwner->NotifyChanged(TUIChange::Items);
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
