#include "program/components/SmartListView.h"

#include "program/components/UpdateBracket.h"

void TCustomSmartListView::GetFileList(TTreeNode* Node, TFileList* List)
{
    if (OnGetFileList) OnGetFileList(this, Node, List);
}

void TCustomSmartListView::FolderChanged(TTreeNode* Node)
{
    // Declared first so that it goes after the bracket has ended.
    TFileList list;
    TUpdateBracket<TListItems> bracket(Items());
    Items().Clear();
    GetFileList(Node, &list);
    for (int i = 0; i < list.GetCount(); ++i) {
        const TFile* file = list.GetItem(i);
        TListItem* item = Items().Add();
        item->SetCaption(file->Name);
        item->SetData(file->Data);
        if (OnFillIndexes) OnFillIndexes(this, item);
    }
}
