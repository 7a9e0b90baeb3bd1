#include "program/components/SmartTreeView.h"

#include <algorithm>

#include "platform/ui/TreeNotify.h"
#include "program/components/SmartListView.h"
#include "program/components/UpdateBracket.h"

namespace {
// A first child without data is the placeholder: its parent's level has not been read yet.
bool HoldsPlaceholder(const TTreeNode* node)
{
    // A real folder with null data in first place counts as a placeholder too, so its level would
    // be read again on each call.
    return node->Count() > 0 && node->GetFirstChild()->Data() == nullptr;
}

// The first node in depth-first order whose text is exactly the given one.
TTreeNode* FindInWholeTree(const TTreeNodes& items, const AnsiString& text)
{
    for (TTreeNode* node = items.GetFirstNode(); node; node = node->GetNext())
        if (node->Text() == text) return node;
    return nullptr;
}

TTreeNode* FindChild(const TTreeNode* parent, const AnsiString& text)
{
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Item(i)->Text() == text) return parent->Item(i);
    return nullptr;
}
}  // namespace

TCustomSmartTreeView::TCustomSmartTreeView(TComponent* AOwner)
    : TCustomTreeView(AOwner), FDelayTimer(new TTimer(this))
{
    FDelayTimer->SetEnabled(false);
    FDelayTimer->SetInterval(500);
    FDelayTimer->SetOnTimer([this](TObject* Sender) { DelayTimerHandler(Sender); });
}

void TCustomSmartTreeView::SetActive(bool Value)
{
    if (Value == FActive) return;
    if (Value && Loading()) {
        FActivatePending = true;
        return;
    }
    FActive = Value;
    if (FActive) {
        InitRootNodes();
        if (Items().Count() > 0) SetSelected(Items().Item(0));
    } else {
        Items().Clear();
    }
}

void TCustomSmartTreeView::Loaded()
{
    TCustomTreeView::Loaded();
    if (FActivatePending) {
        FActivatePending = false;
        SetActive(true);
    }
}

void TCustomSmartTreeView::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomTreeView::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FListViewComponent) {
        FListView = nullptr;
        FListViewComponent = nullptr;
    }
}

void TCustomSmartTreeView::SetListView(TCustomSmartListView* Value)
{
    if (FListViewComponent) RemoveFreeNotification(FListViewComponent);
    FListView = Value;
    FListViewComponent = Value;
    // A list view of another owner would not tell us of its removal otherwise.
    if (FListViewComponent) FreeNotification(FListViewComponent);
}

void TCustomSmartTreeView::PopulateNodes(TTreeNode* Node)
{
    TFolderList list;
    GetSubFolders(Node, &list);
    TUpdateBracket<TTreeNodes> bracket(Items());
    for (int i = 0; i < list.GetCount(); ++i) {
        const TFolder* folder = list.GetItem(i);
        TTreeNode* child = Items().AddChildObject(Node, folder->Name, folder->Data);
        if (folder->HasChildren) Items().AddChild(child, folder->Name);
    }
}

void TCustomSmartTreeView::NeedChilds(TTreeNode* Node)
{
    if (!Node || !HoldsPlaceholder(Node)) return;
    Node->DeleteChildren();
    PopulateNodes(Node);
}

void TCustomSmartTreeView::GetSubFolders(TTreeNode* Node, TFolderList* List)
{
    if (OnGetSubFolders) OnGetSubFolders(this, Node, List);
}

bool TCustomSmartTreeView::CanExpand(TTreeNode* Node)
{
    // Goes before the inherited answer, which then sees the real children instead of the
    // placeholder.
    NeedChilds(Node);
    return TCustomTreeView::CanExpand(Node);
}

void TCustomSmartTreeView::Change(TTreeNode* Node)
{
    TCustomTreeView::Change(Node);
    if (!FActive || FRefreshing) return;
    if (FLastControlUsed == lcKeyboard) {
        FKeyboardChangePending = true;
        StartDelayTimer();
        return;
    }
    FKeyboardChangePending = false;
    if (FAsyncUpdate && !FAsyncPending) {
        FAsyncPending = true;
        if (PostMessageA(Handle(), UM_ASYNCUPDATE, 0, 0)) return;
        // Nothing is in flight after all: report now rather than never.
        FAsyncPending = false;
    }
    FolderChanged();
}

void TCustomSmartTreeView::Dispatch(TMessage& Message)
{
    if (Message.Msg == UM_ASYNCUPDATE) {
        UMAsyncUpdate(Message);
        return;
    }
    TCustomTreeView::Dispatch(Message);
}

void TCustomSmartTreeView::UMAsyncUpdate(TMessage& Message)
{
    // Cleared before the report, so that a selection change made by a handler can post a new
    // message.
    FAsyncPending = false;
    FolderChanged();
}

void TCustomSmartTreeView::WMKeyDown(TWMKeyDown& Message)
{
    // Noted before the inherited handling, which may move the selection and so run Change, where
    // this value is read.
    FLastControlUsed = lcKeyboard;
    TCustomTreeView::WMKeyDown(Message);
}

void TCustomSmartTreeView::WMLButtonDown(TWMLButtonDown& Message)
{
    FLastControlUsed = lcMouse;
    TCustomTreeView::WMLButtonDown(Message);
}

void TCustomSmartTreeView::WMRButtonDown(TWMRButtonDown& Message)
{
    FLastControlUsed = lcMouse;
    TCustomTreeView::WMRButtonDown(Message);
}

void TCustomSmartTreeView::CNNotify(TWMNotify& Message)
{
    if (Message.NMHdr && Message.NMHdr->code == TVN_ENDLABELEDITA) {
        const auto* info = reinterpret_cast<const NMTVDISPINFOA*>(Message.NMHdr);
        if (info->item.pszText == nullptr) {
            // Both forms name the node by its handle; GetNode accepts only a node of this tree.
            const HTREEITEM handle = (info->item.state & 0x0004)
                                         ? reinterpret_cast<HTREEITEM>(info->item.lParam)
                                         : info->item.hItem;
            TTreeNode* node = Items().GetNode(handle);
            if (OnCancelEdit) OnCancelEdit(this, node);
        }
    }
    TCustomTreeView::CNNotify(Message);
}

void TCustomSmartTreeView::StartDelayTimer()
{
    // Switching off and on again starts the interval from zero.
    FDelayTimer->SetEnabled(false);
    FDelayTimer->SetEnabled(true);
}

void TCustomSmartTreeView::StopDelayTimer()
{
    FDelayTimer->SetEnabled(false);
}

void TCustomSmartTreeView::DelayTimerHandler(TObject* Sender)
{
    StopDelayTimer();
    // Left set on purpose: only a mouse-made change clears it.
    if (FKeyboardChangePending) FolderChanged();
}

int TCustomSmartTreeView::GetDelayTimeout() const
{
    return static_cast<int>(FDelayTimer->Interval());
}

void TCustomSmartTreeView::SetDelayTimeout(int Value)
{
    // A negative value becomes 0 instead of wrapping to a huge unsigned interval.
    FDelayTimer->SetInterval(static_cast<unsigned>(std::max(Value, 0)));
}

void TCustomSmartTreeView::FolderChanged()
{
    if (!FActive || FRefreshing) return;
    TTreeNode* node = Selected();
    if (FListView && node) FListView->FolderChanged(node);
    if (OnFolderChanged) OnFolderChanged(this, node);
}

AnsiString TCustomSmartTreeView::GetCurrentNodePath() const
{
    AnsiString path;
    // Climbs from the selection and puts each text in front: for C under B under A the path grows
    // from "C\" to "B\C\" to "A\B\C\".
    for (const TTreeNode* node = Selected(); node; node = node->Parent())
        path = node->Text() + "\\" + path;
    return path;
}

void TCustomSmartTreeView::RestoreCurrentNodeByPath(const AnsiString& Path)
{
    AnsiString lines = Path;
    std::replace(lines.begin(), lines.end(), '\\', '\n');
    TStringList components;
    components.SetText(lines);
    if (components.Count() == 0) return;

    TTreeNode* candidate = Selected();
    TTreeNode* found = nullptr;
    for (int i = 0; i < components.Count(); ++i) {
        TTreeNode* next = nullptr;
        if (i == 0) {
            next = FindInWholeTree(Items(), components[i]);
        } else {
            NeedChilds(found);
            next = FindChild(found, components[i]);
        }
        if (next) {
            candidate = found = next;
            continue;
        }
        if (found && candidate->Count() > 0) {
            NeedChilds(candidate);
            // A level that turned out empty keeps its parent selected instead of nothing.
            if (TTreeNode* first = candidate->GetFirstChild()) candidate = first;
        }
        break;
    }
    SetSelected(candidate);
}

void TCustomSmartTreeView::Refresh()
{
    // The reports of the selection changes made here are held back; one report follows.
    auto finish = [this] {
        // The flag must fall before the report, since FolderChanged returns at once while it is
        // set.
        Items().EndUpdate();
        FRefreshing = false;
        FolderChanged();
    };
    Items().BeginUpdate();
    FRefreshing = true;
    try {
        // Taken before Close, which empties the tree and with it the selection.
        const AnsiString path = GetCurrentNodePath();
        Close();
        // Selects the first root, which remains the selection when the path's first component is
        // gone.
        Open();
        RestoreCurrentNodeByPath(path);
    } catch (...) {
        finish();
        throw;
    }
    finish();
}
