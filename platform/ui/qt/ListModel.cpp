/*
 * Serves a list view's items to Qt as a flat table whose cells are read from the live list on
 * demand. FRows, FColumns and FShown hold what Qt was last told: the counts, and which item stood
 * in each row. After the list changes, the matching notifying method must run, because it updates
 * these fields inside the signals Qt expects. FShown keeps the old order, which lets a sort carry
 * selection and current row to their new places.
 */
#include "platform/ui/qt/ListModel.h"

#include <algorithm>

#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPictures.h"

// A valid parent is a cell, and cells have no children, so the table stays flat.
int TListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRows;
}

int TListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FColumns;
}

TListItem* TListModel::ItemAt(int row) const
{
    if (!FList) return nullptr;
    const TListItems& items = FList->Items();
    // The published count and the live count can differ until a change is notified, so a row must
    // lie within both: with 5 published and 3 left, row 4 gives null.
    if (row < 0 || row >= FRows || row >= items.Count()) return nullptr;
    TListItem* item = items[row];
    return item->Deleting() ? nullptr : item;
}

QVariant TListModel::data(const QModelIndex& index, int role) const
{
    const TListItem* item = ItemAt(index.row());
    if (!item) return QVariant();
    const int column = index.column();
    switch (role) {
        case Qt::DisplayRole:
            if (column == 0) return ToQString(item->Caption());
            // Column 0 is the caption, so column 2 reads sub-item 1; an item with too few
            // sub-items shows an empty cell.
            if (column - 1 < item->SubItems().Count())
                return ToQString(item->SubItems()[column - 1]);
            return QString();
        case Qt::DecorationRole:
            if (column == 0 && item->ImageIndex() >= 0 && FList->SmallImages())
                return ImageListIcon(FList->SmallImages(), item->ImageIndex());
            return QVariant();
        case Qt::TextAlignmentRole:
            if (FList && column < FList->Columns().Count())
                return QVariant::fromValue(ToQtAlignment(FList->Columns()[column]->Alignment()));
            return QVariant();
        default:
            return QVariant();
    }
}

QVariant TListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!FList) return QVariant();
    const TListColumns& columns = FList->Columns();
    if (orientation != Qt::Horizontal || section < 0 || section >= columns.Count())
        return QVariant();
    if (role == Qt::DisplayRole) return ToQString(columns[section]->Caption());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(ToQtAlignment(columns[section]->Alignment()));
    return QVariant();
}

// Emits nothing itself, so callers wrap it in a model reset or a layout change.
void TListModel::Publish()
{
    FShown.clear();
    if (FList) {
        const TListItems& items = FList->Items();
        FShown.reserve(static_cast<size_t>(items.Count()));
        for (int i = 0; i < items.Count(); ++i) FShown.push_back(items[i]);
    }
    FRows = static_cast<int>(FShown.size());
}

void TListModel::Reset()
{
    beginResetModel();
    Publish();
    // Without any columns defined one still remains, so that the captions have a place.
    FColumns = FList ? std::max(1, FList->Columns().Count()) : 1;
    endResetModel();
}

void TListModel::RowsReordered()
{
    // A layout change may only move rows, so a different count needs a full reset.
    if (!FList || FList->Items().Count() != FRows) {
        Reset();
        return;
    }
    // Must precede reading the persistent indexes, since listeners may still create some in
    // response.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The items that the view holds on to (selection, current row), by their old rows; their
    // new rows are found in one walk over the list. Old entries are only compared.
    const QModelIndexList from = persistentIndexList();
    auto shownAt = [this](const QModelIndex& index) {
        const int row = index.row();
        return row >= 0 && row < FRows ? FShown[static_cast<size_t>(row)] : nullptr;
    };
    using THeld = std::pair<const TListItem*, int>;  // an item and its new row
    std::vector<THeld> held;
    for (const QModelIndex& index : from)
        if (const TListItem* item = shownAt(index)) held.push_back({item, -1});
    std::sort(held.begin(), held.end());
    // Several cells of one row name the same item; one entry each is enough.
    held.erase(std::unique(held.begin(), held.end()), held.end());
    auto find = [&held](const TListItem* item) {
        // New rows are 0 or more, so searching with -1 finds an item's entry even once its row is
        // filled in.
        auto at = std::lower_bound(held.begin(), held.end(), THeld{item, -1});
        return at != held.end() && at->first == item ? at : held.end();
    };
    const TListItems& items = FList->Items();
    for (int i = 0; !held.empty() && i < items.Count(); ++i) {
        const auto at = find(items[i]);
        if (at != held.end()) at->second = i;
    }
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from) {
        const auto at = find(shownAt(index));
        const int row = at != held.end() ? at->second : -1;
        // An item no longer in the list gets an invalid index, which drops it from the selection.
        to.append(row >= 0 ? this->index(row, index.column()) : QModelIndex());
    }
    changePersistentIndexList(from, to);
    // Only now may FShown be replaced, as the old rows were looked up in it.
    Publish();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TListModel::Detach()
{
    FList = nullptr;
    Reset();
}

void TListModel::RowChanged(int row)
{
    if (row >= 0 && row < FRows) emit dataChanged(index(row, 0), index(row, FColumns - 1));
}

// The item must already stand in the list at this row; FShown and FRows grow together between the
// begin and end calls.
void TListModel::RowInserted(int row)
{
    beginInsertRows(QModelIndex(), row, row);
    const TListItem* item = FList ? FList->Items()[row] : nullptr;
    FShown.insert(FShown.begin() + row, item);
    ++FRows;
    endInsertRows();
}

void TListModel::HeaderChanged()
{
    if (!FList) return;
    const int columns = std::max(1, FList->Columns().Count());
    if (columns != FColumns) {
        Reset();
        return;
    }
    emit headerDataChanged(Qt::Horizontal, 0, FColumns - 1);
}
