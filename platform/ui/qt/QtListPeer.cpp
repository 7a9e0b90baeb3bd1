// The list view in report form, as a QTreeWidget without a tree: one row per item, one column
// per list column. Whole lists are built in one go (after an update bracket, a sort or a
// clear); a single added or changed item is drawn alone.
#include <QHeaderView>
#include <QElapsedTimer>
#include <cstdio>
#include <QMouseEvent>
#include <QTreeWidget>
#include <unordered_map>

#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtKeys.h"
#include "platform/ui/qt/QtPeerKinds.h"
#include "platform/ui/qt/QtPictures.h"

namespace {
class TListPeer : public TQtPeer {
public:
    TListPeer(TQtBackend& backend, TCustomListView* list)
        : TQtPeer(backend, list, new QTreeWidget), FList(list)
    {
        QTreeWidget* w = View();
        w->setRootIsDecorated(false);
        w->setItemsExpandable(false);
        w->setUniformRowHeights(true);
        w->setAllColumnsShowFocus(true);
        w->setSelectionMode(QAbstractItemView::SingleSelection);
        w->setSelectionBehavior(QAbstractItemView::SelectRows);
        w->setEditTriggers(QAbstractItemView::NoEditTriggers);
        w->setContextMenuPolicy(Qt::NoContextMenu);
        w->setSortingEnabled(false);
        w->setIconSize(QSize(16, 16));
        w->header()->setSectionsClickable(true);
        w->header()->setSectionsMovable(false);
        w->header()->setStretchLastSection(false);
        QObject::connect(w->header(), &QHeaderView::sectionClicked, Context(), [this](int index) {
            TCustomListView* l = FList;
            Application->RunGuarded(l, [l, index] { l->ClickColumn(index); });
        });
        backend.Watch(w->viewport(), this);
    }

    QWidget* ClientOriginWidget() const override { return View() ? View()->viewport() : nullptr; }

    void SyncAll() override
    {
        SyncOptions();
        SyncColumns();  // builds the rows too, the first time
        TQtPeer::SyncAll();
    }

    void Changed(TUIChange what, const void* detail) override
    {
        if (!View())
            return;
        switch (what) {
        case TUIChange::Items:
            if (detail)
                Place(static_cast<TListItem*>(const_cast<void*>(detail)));
            else
                Rebuild();
            break;
        case TUIChange::ItemDeleting:
            Forget(detail);
            break;
        case TUIChange::Columns:
            SyncColumns();
            break;
        case TUIChange::Selection:
            SyncSelection();
            break;
        case TUIChange::Picture:
            Rebuild();
            break;
        case TUIChange::Options:
            SyncOptions();
            break;
        default:
            TQtPeer::Changed(what, detail);
            break;
        }
    }

    bool Input(QObject* watched, QEvent* event) override
    {
        QTreeWidget* w = View();
        if (!w)
            return false;
        if (watched == w->viewport())
            return MouseInput(event);
        if (watched == w && event->type() == QEvent::KeyPress)
            return Backend().RouteKey(FList, *static_cast<QKeyEvent*>(event), true);
        return false;
    }

private:
    QTreeWidget* View() const { return static_cast<QTreeWidget*>(Widget()); }

    void SyncOptions()
    {
        QTreeWidget* w = View();
        w->header()->setVisible(FList->ShowColumnHeaders());
        w->header()->setSectionsClickable(FList->ColumnClick());
    }

    void SyncColumns()
    {
        QTreeWidget* w = View();
        const TListColumns& columns = FList->Columns();
        const int count = std::max(1, columns.Count());
        w->setColumnCount(count);
        QStringList labels;
        for (int i = 0; i < columns.Count(); ++i)
            labels << ToQString(columns[i]->Caption());
        w->setHeaderLabels(labels);
        for (int i = 0; i < columns.Count(); ++i) {
            w->setColumnWidth(i, columns[i]->Width());
            w->headerItem()->setTextAlignment(i, Alignment(columns[i]->Alignment()));
        }
        // Texts of columns that were added after the rows were made.
        if (FColumnCount != columns.Count()) {
            FColumnCount = columns.Count();
            Rebuild();
        }
    }

    static Qt::Alignment Alignment(TAlignment a)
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

    QStringList TextsOf(const TListItem* item) const
    {
        QStringList texts;
        texts.reserve(item->SubItems().Count() + 1);
        texts << ToQString(item->Caption());
        for (int i = 0; i < item->SubItems().Count(); ++i)
            texts << ToQString(item->SubItems()[i]);
        return texts;
    }

    QTreeWidgetItem* Make(TListItem* item)
    {
        auto* row = new QTreeWidgetItem(TextsOf(item));
        if (item->ImageIndex() >= 0 && FList->SmallImages())
            row->setIcon(0, ImageListIcon(FList->SmallImages(), item->ImageIndex()));
        ApplyAlignment(row);
        FRows[item] = row;
        return row;
    }

    void ApplyAlignment(QTreeWidgetItem* row) const
    {
        const TListColumns& columns = FList->Columns();
        for (int i = 0; i < columns.Count(); ++i)
            if (columns[i]->Alignment() != taLeftJustify)
                row->setTextAlignment(i, Alignment(columns[i]->Alignment()));
    }

    void Rebuild()
    {
        QElapsedTimer t; t.start();
        struct P { QElapsedTimer& t; ~P(){ fprintf(stderr, "rebuild %lld us\n", (long long)t.nsecsElapsed()/1000); } } p{t};
        QTreeWidget* w = View();
        w->setUpdatesEnabled(false);
        FRows.clear();
        w->clear();
        const TListItems& items = FList->Items();
        FRows.reserve(static_cast<size_t>(items.Count()));
        QList<QTreeWidgetItem*> rows;
        rows.reserve(items.Count());
        for (int i = 0; i < items.Count(); ++i)
            rows << Make(items[i]);
        fprintf(stderr, "made %lld us\n", (long long)t.nsecsElapsed()/1000);
        w->addTopLevelItems(rows);
        fprintf(stderr, "added %lld us\n", (long long)t.nsecsElapsed()/1000);
        SyncSelection();
        w->setUpdatesEnabled(true);
        Backend().CountRebuild();
    }

    // An item was added or changed outside an update bracket.
    void Place(TListItem* item)
    {
        QTreeWidget* w = View();
        auto found = FRows.find(item);
        if (found != FRows.end()) {
            QTreeWidgetItem* row = found->second;
            const QStringList texts = TextsOf(item);
            for (int i = 0; i < texts.size(); ++i)
                if (row->text(i) != texts[i])
                    row->setText(i, texts[i]);
            if (FList->SmallImages())
                row->setIcon(0, ImageListIcon(FList->SmallImages(), item->ImageIndex()));
            if (w->indexOfTopLevelItem(row) == item->Index())
                return;
            Rebuild();
            return;
        }
        if (w->topLevelItemCount() != FList->Items().Count() - 1) {
            Rebuild();
            return;
        }
        w->insertTopLevelItem(item->Index(), Make(item));
    }

    void Forget(const void* detail)
    {
        QTreeWidget* w = View();
        if (!detail) {
            FRows.clear();
            if (!FList->DrawUpdating())
                w->clear();
            return;
        }
        auto found = FRows.find(static_cast<const TListItem*>(detail));
        if (found == FRows.end())
            return;
        QTreeWidgetItem* row = found->second;
        FRows.erase(found);
        if (!FList->DrawUpdating())
            delete row;
    }

    void SyncSelection()
    {
        QTreeWidget* w = View();
        TListItem* selected = FList->Selected();
        auto found = selected ? FRows.find(selected) : FRows.end();
        if (found == FRows.end()) {
            w->setCurrentItem(nullptr);
            w->clearSelection();
            return;
        }
        w->setCurrentItem(found->second);
        w->scrollToItem(found->second);
    }

    // Outside an update bracket the rows are the items, in the same order.
    TListItem* ItemAt(const QPoint& pos) const
    {
        QTreeWidgetItem* row = View()->itemAt(pos);
        const int index = row ? View()->indexOfTopLevelItem(row) : -1;
        if (index < 0 || index >= FList->Items().Count() || FList->DrawUpdating())
            return nullptr;
        TListItem* item = FList->Items()[index];
        auto found = FRows.find(item);
        return found != FRows.end() && found->second == row ? item : nullptr;
    }

    bool MouseInput(QEvent* event)
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::ContextMenu)
            return true;
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
            type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonRelease)
            return true;
        if (type == QEvent::MouseMove)
            return me->buttons() != Qt::NoButton;
        if (me->button() == Qt::MiddleButton)
            return true;
        TListItem* item = ItemAt(me->position().toPoint());
        TCustomListView* list = FList;
        View()->setFocus(Qt::MouseFocusReason);
        if (type == QEvent::MouseButtonDblClick && me->button() == Qt::LeftButton) {
            Application->RunGuarded(list, [list, item] { list->DoubleClickItem(item); });
            return true;
        }
        const TMouseButton button = me->button() == Qt::RightButton ? mbRight : mbLeft;
        const TShiftState shift = ShiftStateOf(me->modifiers(), me->buttons());
        Application->RunGuarded(list, [list, item, button, shift] {
            list->ClickItem(item, button, shift);
        });
        return true;
    }

    TCustomListView* FList;
    std::unordered_map<const TListItem*, QTreeWidgetItem*> FRows;
    int FColumnCount = -1;
};
}  // namespace

std::unique_ptr<TQtPeer> MakeListPeer(TQtBackend& backend, TCustomListView* list)
{
    return std::make_unique<TListPeer>(backend, list);
}
