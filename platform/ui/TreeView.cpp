#include "platform/ui/TreeView.h"

#include <algorithm>

#include "platform/ui/Forms.h"
#include "platform/ui/ImgList.h"
#include "platform/ui/StableSort.h"
#include "platform/ui/TreeNotify.h"
#include "platform/ui/TreeViewMessages.h"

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
    // An exception must not leave a destructor, and nothing is lost by dropping it: RemoveChildren
    // frees the nodes before it passes an error on.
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

size_t TCustomTreeView::InsertPosition(const TTreeNode* parent, size_t requested,
                                       const AnsiString& text) const
{
    const auto& siblings = parent->FChildren;
    if (!SortsByText(FSortType)) return std::min(requested, siblings.size());
    size_t position = 0;
    while (position < siblings.size() && CompareNodeTexts(siblings[position]->FText, text) <= 0)
        ++position;
    return position;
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
    // The event runs first, so a handler can set the index at the moment it is needed.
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

void TCustomTreeView::WMChar(TWMChar& Message)
{
    char key = Message.CharCode;
    if (!DoKeyPress(key) || static_cast<unsigned char>(key) < 0x20) return;
    // The nodes a person sees: every root and the children of expanded nodes, in order.
    std::vector<TTreeNode*> shown;
    int current = -1;
    for (TTreeNode* node = FItems->GetFirstNode(); node; node = node->GetNextVisible()) {
        if (node == FSelected) current = static_cast<int>(shown.size());
        shown.push_back(node);
    }
    const int found = FTypeAhead.Type(
        key, Application->Backend().Milliseconds(), static_cast<int>(shown.size()), current,
        [&shown](int index) { return shown[static_cast<size_t>(index)]->Text(); });
    if (found >= 0) SelectForKey(shown[static_cast<size_t>(found)]);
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

TTreeNode* TCustomTreeView::HitNode(const TWMMouse& Message) const
{
    return Message.Hit ? Message.Hit->Node : GetNodeAt(Message.XPos, Message.YPos);
}

void TCustomTreeView::MouseButtonDown(TWMMouse& Message, TMouseButton button)
{
    TTreeNode* node = HitNode(Message);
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
        if (Enabled()) TTreeViewMessages(*this).Click(node, button, shift, at);
    });
}

void TCustomTreeView::RightClick(int x, int y)
{
    TPoint p(x, y);
    // The point goes along, so the context menu opens where the mouse is and not at the spot
    // computed for the node.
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
        if (node) TTreeViewMessages(*this).EndLabelEdit(node, newText);
    });
}

void TCustomTreeView::NotifyChanged(TUIChange what, const TUIChangeDetail& detail)
{
    // A tree being destroyed reports nothing more; the backend hears of its destruction.
    if (!FClearing) TWinControl::NotifyChanged(what, detail);
}
