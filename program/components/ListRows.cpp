#include "program/components/ListRows.h"

TListColumn* AddColumn(TCustomListView* ListView, const AnsiString& Caption, int Width,
                       TAlignment Alignment)
{
    TListColumn* column = ListView->Columns().Add();
    column->SetWidth(Width);
    column->SetCaption(Caption);
    column->SetAlignment(Alignment);
    return column;
}

// Each variant is the one with a text less, then its last text.
TListItem* AddRow(TCustomListView* ListView, const AnsiString& Caption, int ImageIndex, void* Data)
{
    TListItem* item = ListView->Items().Add();
    item->SetCaption(Caption);
    item->SetImageIndex(ImageIndex);
    item->SetData(Data);
    return item;
}

TListItem* AddRow(TCustomListView* ListView, const AnsiString& Caption, const AnsiString& Text1,
                  int ImageIndex, void* Data)
{
    TListItem* item = AddRow(ListView, Caption, ImageIndex, Data);
    // This becomes sub-item 0, shown in column 1, because the caption takes column 0.
    item->SubItems().Add(Text1);
    return item;
}

TListItem* AddRow(TCustomListView* ListView, const AnsiString& Caption, const AnsiString& Text1,
                  const AnsiString& Text2, int ImageIndex, void* Data)
{
    TListItem* item = AddRow(ListView, Caption, Text1, ImageIndex, Data);
    item->SubItems().Add(Text2);
    return item;
}

TListItem* AddRow(TCustomListView* ListView, const AnsiString& Caption, const AnsiString& Text1,
                  const AnsiString& Text2, const AnsiString& Text3, int ImageIndex, void* Data)
{
    TListItem* item = AddRow(ListView, Caption, Text1, Text2, ImageIndex, Data);
    item->SubItems().Add(Text3);
    return item;
}

TListItem* AddRow(TCustomListView* ListView, const AnsiString& Caption, const AnsiString& Text1,
                  const AnsiString& Text2, const AnsiString& Text3, const AnsiString& Text4,
                  int ImageIndex, void* Data)
{
    TListItem* item = AddRow(ListView, Caption, Text1, Text2, Text3, ImageIndex, Data);
    item->SubItems().Add(Text4);
    return item;
}

TListItem* AddRow(TCustomListView* ListView, const AnsiString& Caption, const AnsiString& Text1,
                  const AnsiString& Text2, const AnsiString& Text3, const AnsiString& Text4,
                  const AnsiString& Text5, int ImageIndex, void* Data)
{
    // With five texts the inner calls have already added sub-items 0 to 3, so Text5 becomes
    // sub-item 4; adding it before the inner call is impossible, as the row does not exist yet.
    TListItem* item = AddRow(ListView, Caption, Text1, Text2, Text3, Text4, ImageIndex, Data);
    item->SubItems().Add(Text5);
    return item;
}
