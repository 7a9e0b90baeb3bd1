// The explorer tree: reads each level from the application when it is first opened, reports a
// change of the current folder once per mouse click or once per pause in keyboard navigation,
// and re-reads everything on Refresh, putting the selection back on the node with the same path.
#pragma once

#include <functional>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/TreeView.h"
#include "program/components/ExplorerLists.h"

class TCustomSmartListView;

// The input device that caused the latest selection change.
enum TLastControlUsed { lcKeyboard = 0, lcMouse = 1 };

using TGetSubFoldersEvent =
    std::function<void(TObject* Sender, TTreeNode* Node, TFolderList* List)>;
using TFolderChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
using TCancelEditEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;
// Declared for the applications that free folder data themselves; no event of the tree uses it.
using TFreeFolderEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;

// The message the tree posts to itself after a mouse-made selection change.
constexpr UINT UM_ASYNCUPDATE = WM_USER + 111;

class TCustomSmartTreeView : public TCustomTreeView {
public:
    explicit TCustomSmartTreeView(TComponent* AOwner);

    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    void SetActive(bool Value);
    // Re-reads every level and restores the selection by its path; reports exactly once.
    void Refresh();

    // The selection as the texts from the root down, each followed by a backslash.
    AnsiString GetCurrentNodePath() const;
    void RestoreCurrentNodeByPath(const AnsiString& Path);

    // Reads the node's level when it still holds only the placeholder.
    void NeedChilds(TTreeNode* Node);
    // Asks for the folders under the node (null: the root level) and adds them.
    void PopulateNodes(TTreeNode* Node);
    void InitRootNodes() { PopulateNodes(nullptr); }

    virtual void FolderChanged();
    virtual void GetSubFolders(TTreeNode* Node, TFolderList* List);

    void StartDelayTimer();
    void StopDelayTimer();
    void DelayTimerHandler(TObject* Sender);
    int GetDelayTimeout() const;
    void SetDelayTimeout(int Value);

    bool CanExpand(TTreeNode* Node) override;
    void Change(TTreeNode* Node) override;
    void Dispatch(TMessage& Message) override;

    // What the selection logic currently knows, for the application and its tests.
    TLastControlUsed LastControlUsed() const { return FLastControlUsed; }
    bool AsyncPending() const { return FAsyncPending; }
    bool Refreshing() const { return FRefreshing; }
    TTimer* DelayTimer() const { return FDelayTimer; }

protected:
    bool Active() const { return FActive; }
    bool AsyncUpdate() const { return FAsyncUpdate; }
    void SetAsyncUpdate(bool Value) { FAsyncUpdate = Value; }
    TCustomSmartListView* ListView() const { return FListView; }
    // Binds a list view (not owned); it is unbound again when it is destroyed.
    void SetListView(TCustomSmartListView* Value);

    void Loaded() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void WMKeyDown(TWMKeyDown& Message) override;
    void WMLButtonDown(TWMLButtonDown& Message) override;
    void WMRButtonDown(TWMRButtonDown& Message) override;
    void CNNotify(TWMNotify& Message) override;
    void UMAsyncUpdate(TMessage& Message);

    TGetSubFoldersEvent OnGetSubFolders;
    TCancelEditEvent OnCancelEdit;
    TFolderChangedEvent OnFolderChanged;

private:
    bool FActive = false;
    bool FActivatePending = false;
    bool FAsyncUpdate = true;
    bool FAsyncPending = false;
    TCustomSmartListView* FListView = nullptr;
    // The bound list view as the component it is, taken while it was alive: the removal
    // notification arrives when only its component part is left.
    TComponent* FListViewComponent = nullptr;
    TTimer* FDelayTimer;
    TLastControlUsed FLastControlUsed = lcMouse;
    bool FKeyboardChangePending = false;
    bool FRefreshing = false;
};

// The tree as forms place it.
class TSmartTreeView : public TCustomSmartTreeView {
public:
    explicit TSmartTreeView(TComponent* AOwner) : TCustomSmartTreeView(AOwner) {}

    using TCustomSmartTreeView::Active;
    using TCustomSmartTreeView::AsyncUpdate;
    using TCustomSmartTreeView::ListView;
    using TCustomSmartTreeView::OnCancelEdit;
    using TCustomSmartTreeView::OnFolderChanged;
    using TCustomSmartTreeView::OnGetSubFolders;
    using TCustomSmartTreeView::SetAsyncUpdate;
    using TCustomSmartTreeView::SetListView;
};
