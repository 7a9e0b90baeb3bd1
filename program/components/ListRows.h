// Adding columns and rows to a list view: every list page builds its rows through these. The
// number texts and the row comparison come with them.
#pragma once

#include "platform/ui/ListView.h"
#include "program/components/NumberTexts.h"
#include "program/components/RowCompare.h"

// Appends a column and sets its width, caption and alignment, in that order.
TListColumn* AddColumn(TCustomListView* ListView, const AnsiString& Caption, int Width,
                       TAlignment Alignment);

// Appends a row: the caption, its picture (image index) and its data (not owned by the row),
// then the texts as sub-items, so that text k shows in column k + 1.
TListItem* AddRow(TCustomListView* ListView, const AnsiString& Caption, int ImageIndex, void* Data);
TListItem* AddRow(TCustomListView* ListView, const AnsiString& Caption, const AnsiString& Text1,
                  int ImageIndex, void* Data);
TListItem* AddRow(TCustomListView* ListView, const AnsiString& Caption, const AnsiString& Text1,
                  const AnsiString& Text2, int ImageIndex, void* Data);
TListItem* AddRow(TCustomListView* ListView, const AnsiString& Caption, const AnsiString& Text1,
                  const AnsiString& Text2, const AnsiString& Text3, int ImageIndex, void* Data);
TListItem* AddRow(TCustomListView* ListView, const AnsiString& Caption, const AnsiString& Text1,
                  const AnsiString& Text2, const AnsiString& Text3, const AnsiString& Text4,
                  int ImageIndex, void* Data);
TListItem* AddRow(TCustomListView* ListView, const AnsiString& Caption, const AnsiString& Text1,
                  const AnsiString& Text2, const AnsiString& Text3, const AnsiString& Text4,
                  const AnsiString& Text5, int ImageIndex, void* Data);
