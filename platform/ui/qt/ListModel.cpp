#include "platform/ui/qt/ListModel.h"

#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPictures.h"

namespace {
Qt::Alignment AlignmentOf(TAlignment a)
{
    switch (a) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
}  // namespace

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
    if (!FList)
        return nullptr;
    const TListItems& items = FList->Items();
    if (row < 0 || row >= FRows || row >= items.Count())
        return nullptr;
    TListItem* item = items[row];
    return item->Deleting() ? nullptr : item;
}

QVariant TListModel::data(const QModelIndex& index, int role) const
{
    const TListItem* item = ItemAt(index.row());
    if (!item)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        if (column == 0)
            return ToQString(item->Caption());
        if (column - 1 < item->SubItems().Count())
            return ToQString(item->SubItems()[column - 1]);
        return QString();
    case Qt::DecorationRole:
        if (column == 0 && item->ImageIndex() >= 0 && FList->SmallImages())
            return ImageListIcon(FList->SmallImages(), item->ImageIndex());
        return QVariant();
    case Qt::TextAlignmentRole:
        if (FList && column < FList->Columns().Count())
            return QVariant::fromValue(AlignmentOf(FList->Columns()[column]->Alignment()));
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant TListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!FList)
        return QVariant();
    const TListColumns& columns = FList->Columns();
    if (orientation != Qt::Horizontal || section < 0 || section >= columns.Count())
        return QVariant();
    if (role == Qt::DisplayRole)
        return ToQString(columns[section]->Caption());
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(AlignmentOf(columns[section]->Alignment()));
    return QVariant();
}

void TListModel::Reset()
{
    beginResetModel();
    FRows = FList ? FList->Items().Count() : 0;
    FColumns = FList ? std::max(1, FList->Columns().Count()) : 1;
    endResetModel();
}

void TListModel::Detach()
{
    FList = nullptr;
    Reset();
}

void TListModel::RowChanged(int row)
{
    if (row >= 0 && row < FRows)
        emit dataChanged(index(row, 0), index(row, FColumns - 1));
}

void TListModel::RowInserted(int row)
{
    beginInsertRows(QModelIndex(), row, row);
    ++FRows;
    endInsertRows();
}

void TListModel::HeaderChanged()
{
    if (!FList)
        return;
    const int columns = std::max(1, FList->Columns().Count());
    if (columns != FColumns) {
        Reset();
        return;
    }
    emit headerDataChanged(Qt::Horizontal, 0, FColumns - 1);
}
