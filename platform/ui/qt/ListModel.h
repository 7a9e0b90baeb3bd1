// The rows of a report list as a Qt item model that reads the list view's items when Qt
// draws them: filling a list costs Qt nothing until the rows are shown, and a whole new list
// is one reset. Only the row count that was last published is shown, so that a list that is
// being changed inside an update bracket is never read past its end. A sort is a layout
// change: the view keeps its rows, and what it holds on to (selection, current row) follows
// the items to their new rows.
#pragma once

#include <QAbstractTableModel>
#include <vector>

#include "platform/ui/ListView.h"

class TListModel : public QAbstractTableModel {
public:
    explicit TListModel(TCustomListView* list, QObject* parent = nullptr)
        : QAbstractTableModel(parent), FList(list)
    {
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The item that a row shows now, or null.
    TListItem* ItemAt(int row) const;
    // Everything anew: rows, columns, texts.
    void Reset();
    // One item's texts or picture changed.
    void RowChanged(int row);
    // One item was inserted at its position and the rest are as shown before.
    void RowInserted(int row);
    // The same items as published, in a new order (a sort); anything else is a reset.
    void RowsReordered();
    void HeaderChanged();
    // The list is going: the model shows nothing from now on.
    void Detach();

private:
    // The items as last published, one per row: only compared, never read, since an item
    // may have gone since (inside an update bracket).
    std::vector<const TListItem*> FShown;
    void Publish();

    TCustomListView* FList;
    int FRows = 0;
    int FColumns = 1;
};
