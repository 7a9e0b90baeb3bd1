#include "platform/ui/ImgList.h"

#include "platform/ui/Backend.h"

TImageEntry TCustomImageList::Entry(int index) const
{
    if (index < 0 || index >= Count()) return TImageEntry();
    return FEntries[static_cast<size_t>(index)];
}

int TCustomImageList::Add(TStockPicture stock, const AnsiString& name)
{
    TImageEntry entry;
    entry.Stock = stock;
    entry.Name = name;
    FEntries.push_back(entry);
    NotifyChanged(TUIChange::Items);
    return Count() - 1;
}

void TCustomImageList::Clear()
{
    if (FEntries.empty()) return;
    FEntries.clear();
    NotifyChanged(TUIChange::Items);
}
