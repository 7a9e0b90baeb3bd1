#include "program/kernel/TableRow.h"

#include "platform/ui/ListView.h"

TListItem* AddTableRow(TCustomListView* list, const TTableRow& row, void* data)
{
    TListItem* item = list->Items().Add();
    item->SetCaption(row.Caption);
    item->SetImageIndex(row.ImageIndex);
    item->SetData(data);
    for (const AnsiString& text : row.SubItems)
        item->SubItems().Add(text);
    return item;
}
