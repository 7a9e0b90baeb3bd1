#include "program/app/TableRow.h"

#include "program/app/TreeImages.h"
#include "program/components/ListRows.h"

TTableRow NoticeRow(const AnsiString& notice)
{
    TTableRow row;
    row.SubItems = {notice};
    row.ImageIndex = tiNone;
    return row;
}

TListItem* AddTableRow(TCustomListView* list, const TTableRow& row, void* data)
{
    const std::vector<AnsiString>& t = row.SubItems;
    switch (t.size()) {
        case 0:
            return AddRow(list, row.Caption, row.ImageIndex, data);
        case 1:
            return AddRow(list, row.Caption, t[0], row.ImageIndex, data);
        case 2:
            return AddRow(list, row.Caption, t[0], t[1], row.ImageIndex, data);
        case 3:
            return AddRow(list, row.Caption, t[0], t[1], t[2], row.ImageIndex, data);
        case 4:
            return AddRow(list, row.Caption, t[0], t[1], t[2], t[3], row.ImageIndex, data);
        default: {
            // Five texts, and any beyond them as further sub-items.
            TListItem* item =
                AddRow(list, row.Caption, t[0], t[1], t[2], t[3], t[4], row.ImageIndex, data);
            for (size_t i = 5; i < t.size(); ++i) item->SubItems().Add(t[i]);
            return item;
        }
    }
}
