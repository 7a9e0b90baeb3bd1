// The list view in report form, as a QTreeView without a tree over a model that reads the
// list view's items (ListModel). Mouse presses, double-clicks and keys go to the list's entry
// points; header clicks to ClickColumn; the selection is drawn from the model.
#include <algorithm>
#include <utility>
#include <vector>

#include <QFontMetrics>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>

#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ViewChanges.h"
#include "platform/ui/ViewTexts.h"
#include "platform/ui/qt/ListModel.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtKeys.h"
#include "platform/ui/qt/QtViewPeer.h"

namespace {
class TListPeer : public TQtViewPeer, private TListViewChanges {
public:
    TListPeer(TQtBackend& backend, TCustomListView* list)
        : TQtViewPeer(backend, list, new QTreeView),
          FList(list),
          FModel(new TListModel(list, View()))
    {
        QTreeView* w = View();
        w->setModel(FModel);
        w->setRootIsDecorated(false);
        w->setItemsExpandable(false);
        w->setAllColumnsShowFocus(true);
        w->setSelectionBehavior(QAbstractItemView::SelectRows);
        w->setSortingEnabled(false);
        w->header()->setSectionsMovable(false);
        w->header()->setStretchLastSection(false);
        QObject::connect(w->header(), &QHeaderView::sectionClicked, Context(), [this](int index) {
            TCustomListView* l = FList;
            Application->RunGuarded(l, [l, index] { l->ClickColumn(index); });
        });
    }

    ~TListPeer() override
    {
        // The view lives a little longer than the list; it must not read the list any more.
        if (FModel) FModel->Detach();
    }

    void SyncAll() override
    {
        SyncOptions();
        Rebuild();
        TQtPeer::SyncAll();
    }

    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (!View()) return;
        if (!TakeChange(what, detail)) TQtPeer::Changed(what, detail);
    }

private:
    QTreeView* View() const { return static_cast<QTreeView*>(Widget()); }

    void SyncOptions() override
    {
        QTreeView* w = View();
        w->header()->setVisible(FList->ShowColumnHeaders());
        w->header()->setSectionsClickable(FList->ColumnClick());
    }

    void ApplyColumnWidths()
    {
        const TListColumns& columns = FList->Columns();
        for (int i = 0; i < columns.Count(); ++i) View()->setColumnWidth(i, columns[i]->Width());
    }

    // The texts here are longer than the widths were written for (pids of up to 7 digits, long
    // library paths, 18-character addresses): a fill widens each column to its longest text and
    // its caption, never below the width as written, and never past the room the view leaves
    // beside the other columns (FitColumnWidths): a cut text shows whole in its tooltip. The
    // first rows stand for the rest, so that a long list costs no more than they do; of those,
    // only the few longest texts of a column are measured, since measuring every text would
    // cost more than drawing the list.
    void FitColumnsToTexts()
    {
        constexpr int MeasuredRows = 2000;
        constexpr size_t Candidates = 8;  // the longest texts of a column, by their length
        constexpr int TextMargin = 16;    // the cell's padding on both sides
        constexpr int PictureRoom = 20;   // a 16-pixel picture and its gap, before the caption
        QTreeView* w = View();
        const QFontMetrics text(w->font());
        const QFontMetrics caption(w->header()->font());
        const TListColumns& columns = FList->Columns();
        const TListItems& items = FList->Items();
        const int rows = std::min(items.Count(), MeasuredRows);
        const auto cellText = [&](const TListItem* item, int c) -> const AnsiString* {
            if (c == 0) return &item->Caption();
            if (c - 1 < item->SubItems().Count()) return &item->SubItems()[c - 1];
            return nullptr;
        };
        std::vector<std::pair<size_t, int>> longest;  // (length, row), longest first
        FWanted.clear();
        for (int c = 0; c < columns.Count(); ++c) {
            longest.clear();
            for (int r = 0; r < rows; ++r) {
                const AnsiString* cell = cellText(items.Item(r), c);
                if (!cell || cell->empty()) continue;
                if (longest.size() == Candidates && cell->size() <= longest.back().first) continue;
                if (longest.size() == Candidates) longest.pop_back();
                const std::pair<size_t, int> entry(cell->size(), r);
                longest.insert(std::upper_bound(
                                   longest.begin(), longest.end(), entry,
                                   [](const auto& a, const auto& b) { return a.first > b.first; }),
                               entry);
            }
            int widest = caption.horizontalAdvance(ToQString(columns[c]->Caption())) + TextMargin;
            for (const auto& [length, r] : longest) {
                const TListItem* item = items.Item(r);
                int width = text.horizontalAdvance(ToQString(*cellText(item, c)));
                if (c == 0 && FList->SmallImages() && item->ImageIndex() >= 0) width += PictureRoom;
                widest = std::max(widest, width + TextMargin);
            }
            FWanted.push_back(widest);
        }
        FitColumnsToRoom();
    }

    // The fill's widths for the room the view has now: again whenever its width changes, so a
    // column cut while the window was still small widens once it is not. A column whose width
    // the person has dragged since keeps it until the next fill (keepDragged).
    void FitColumnsToRoom(bool keepDragged = false)
    {
        QTreeView* w = View();
        const TListColumns& columns = FList->Columns();
        if (FWanted.size() != size_t(columns.Count())) return;
        std::vector<int> written;
        for (int c = 0; c < columns.Count(); ++c) written.push_back(columns[c]->Width());
        // The room is known once the view is laid out on the screen.
        const int room = w->isVisible() ? w->viewport()->width() : 0;
        const std::vector<int> widths = FitColumnWidths(written, FWanted, room);
        FFitted.resize(widths.size(), -1);
        for (int c = 0; c < columns.Count(); ++c) {
            const size_t i = size_t(c);
            if (keepDragged && w->columnWidth(c) != FFitted[i]) continue;
            if (widths[i] != w->columnWidth(c)) w->setColumnWidth(c, widths[i]);
            FFitted[i] = widths[i];
        }
    }

    void ViewportResized() override { FitColumnsToRoom(true); }

    // The whole list anew: one reset of the model, drawn once.
    void Rebuild() override
    {
        FModel->Reset();
        ApplyColumnWidths();
        FitColumnsToTexts();
        SyncSelection();
        Backend().CountRebuild();
    }

    // A sort outside an update bracket: the rows stay, only their order is new.
    void Reordered() override
    {
        FModel->RowsReordered();
        SyncSelection();
    }

    // An item was added or changed outside an update bracket.
    void Place(const TListItem* item) override
    {
        const int count = FList->Items().Count();
        if (FModel->rowCount() == count - 1)
            FModel->RowInserted(item->Index());
        else if (FModel->rowCount() == count)
            FModel->RowChanged(item->Index());
        else
            Rebuild();
    }

    void SyncColumns() override
    {
        FModel->HeaderChanged();
        ApplyColumnWidths();
        FitColumnsToTexts();
    }

    // Pictures are looked up as the rows are drawn.
    void SyncPictures() override { Rebuild(); }

    void SyncSelection() override
    {
        QTreeView* w = View();
        TListItem* selected = FList->Selected();
        const int row = selected ? selected->Index() : -1;
        if (row < 0 || row >= FModel->rowCount()) {
            w->selectionModel()->clear();
            return;
        }
        const QModelIndex index = FModel->index(row, 0);
        w->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w->scrollTo(index);
    }

    bool Press(QMouseEvent& me, bool doubleClick) override
    {
        if (me.button() == Qt::MiddleButton) return true;
        const QModelIndex index = View()->indexAt(me.position().toPoint());
        TListItem* item = index.isValid() ? FModel->ItemAt(index.row()) : nullptr;
        TCustomListView* list = FList;
        View()->setFocus(Qt::MouseFocusReason);
        if (doubleClick && me.button() == Qt::LeftButton) {
            Application->RunGuarded(list, [list, item] { list->DoubleClickItem(item); });
            return true;
        }
        const TMouseButton button = me.button() == Qt::RightButton ? mbRight : mbLeft;
        const TShiftState shift = ShiftStateOf(me.modifiers(), me.buttons());
        Application->RunGuarded(
            list, [list, item, button, shift] { list->ClickItem(item, button, shift); });
        return true;
    }

    TCustomListView* FList;
    std::vector<int> FWanted;     // each column's longest text at the last fill, with margins
    std::vector<int> FFitted;     // each column's width as this peer last fitted it
    QPointer<TListModel> FModel;  // a child of the view, which Qt may delete first
};
}  // namespace

std::unique_ptr<TUIPeer> TQtBackend::MakeListPeer(TCustomListView* list)
{
    return std::make_unique<TListPeer>(*this, list);
}
