// The explorer list view: a report list that, bound to a smart tree, refills itself from the
// application's OnGetFileList whenever the tree reports a new current folder.
#pragma once

#include <functional>

#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "program/components/ExplorerLists.h"

using TGetFileListEvent = std::function<void(TObject* Sender, TTreeNode* Node, TFileList* List)>;
using TFillIndexesEvent = std::function<void(TObject* Sender, TListItem* ListItem)>;

class TCustomSmartListView : public TCustomListView {
public:
    explicit TCustomSmartListView(TComponent* AOwner) : TCustomListView(AOwner) {}

    virtual void GetFileList(TTreeNode* Node, TFileList* List);
    // Replaces every item by the files listed for the node (never null).
    void FolderChanged(TTreeNode* Node);
    // The content is whatever the last FolderChanged or the application put in: nothing to do.
    void Refresh() {}

protected:
    TGetFileListEvent OnGetFileList;
    TFillIndexesEvent OnFillIndexes;
};

// The list view as forms place it.
class TSmartListView : public TCustomSmartListView {
public:
    explicit TSmartListView(TComponent* AOwner) : TCustomSmartListView(AOwner) {}

    using TCustomSmartListView::OnFillIndexes;
    using TCustomSmartListView::OnGetFileList;
};
