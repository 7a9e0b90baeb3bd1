// The texts and picture of one list row as a kernel page shows it, before it is added to a
// list view: the pages build their rows with these and add them with AddRow.
#pragma once

#include <vector>

#include "platform/rtl/SysUtils.h"

struct TTableRow {
    AnsiString Caption;                // column 0
    std::vector<AnsiString> SubItems;  // columns 1 ...
    int ImageIndex = -1;
};

// The row that stands for a table that could not be read: no caption, and why in the first
// text column.
TTableRow NoticeRow(const AnsiString& notice);

class TCustomListView;
class TListItem;

// Adds the row to the end of the list with AddRow; data becomes the item's Data, which
// the item does not free.
TListItem* AddTableRow(TCustomListView* list, const TTableRow& row, void* data = nullptr);
