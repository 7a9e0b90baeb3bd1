// The tree view as a QTreeWidget. The model's nodes are mirrored one to one; mouse presses,
// double-clicks, clicks on the expand buttons and keys go to the tree's entry points, and the
// selection and expansion that they cause are drawn from the model afterwards.
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeWidget>
#include <unordered_map>

#include "platform/ui/Forms.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/ViewChanges.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtKeys.h"
#include "platform/ui/qt/QtViewPeer.h"
#include "platform/ui/qt/QtPictures.h"

namespace {
class TTreePeer : public TQtViewPeer, private TTreeViewChanges {
public:
    TTreePeer(TQtBackend& backend, TCustomTreeView* tree)
        : TQtViewPeer(backend, tree, new QTreeWidget), FTree(tree)
    {
        QTreeWidget* w = View();
        w->setHeaderHidden(true);
        w->setColumnCount(1);
        w->setExpandsOnDoubleClick(false);
        w->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        w->header()->setStretchLastSection(false);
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
        const TTreeNode* node = detail.Node();
        if (node && node == FAskingImageOf &&
            (what == TUIChange::Items || what == TUIChange::Picture))
            return;
        if (!TakeChange(what, detail)) TQtPeer::Changed(what, detail);
    }

private:
    QTreeWidget* View() const { return static_cast<QTreeWidget*>(Widget()); }

    // Null for an item that is not mapped, which covers both a click on empty space and an item
    // whose node was forgotten during an update bracket.
    TTreeNode* NodeOf(const QTreeWidgetItem* item) const
    {
        auto it = FNodes.find(item);
        return it == FNodes.end() ? nullptr : it->second;
    }

    QTreeWidgetItem* ItemOf(const TTreeNode* node) const
    {
        auto it = FItems.find(node);
        return it == FItems.end() ? nullptr : it->second;
    }

    void SyncOptions() override
    {
        QTreeWidget* w = View();
        w->setIndentation(FTree->Indent());
        w->setRootIsDecorated(FTree->ShowRoot() && FTree->ShowButtons());
        w->setItemsExpandable(FTree->ShowButtons());
    }

    QIcon IconOf(TTreeNode* node)
    {
        // An image handler may set the node's images while it is asked (as the VCL's do); the
        // item being made reads them right after, so those reports must not re-enter.
        const TTreeNode* outer = FAskingImageOf;
        // The earlier value is put back rather than cleared, because a handler can cause another
        // node to be asked; the outer node's guard then resumes. The catch does the same, or
        // reports about this node would go on being dropped after an exception.
        FAskingImageOf = node;
        int index = 0;
        try {
            index = node == FTree->Selected() ? FTree->NodeSelectedIndex(node)
                                              : FTree->NodeImageIndex(node);
        } catch (...) {
            FAskingImageOf = outer;
            throw;
        }
        FAskingImageOf = outer;
        return ImageListIcon(FTree->Images(), index);
    }

    void SyncItem(TTreeNode* node, QTreeWidgetItem* item)
    {
        const QString text = ToQString(node->Text());
        if (item->text(0) != text) item->setText(0, text);
        item->setIcon(0, IconOf(node));
        item->setChildIndicatorPolicy(node->HasChildren()
                                          ? QTreeWidgetItem::ShowIndicator
                                          : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    }

    // A new Qt item for the node and, below it, for its children.
    QTreeWidgetItem* Make(TTreeNode* node)
    {
        auto* item = new QTreeWidgetItem;
        FItems[node] = item;
        FNodes[item] = node;
        SyncItem(node, item);
        QList<QTreeWidgetItem*> children;
        for (int i = 0; i < node->Count(); ++i) children << Make(node->Item(i));
        item->addChildren(children);
        return item;
    }

    // Expansion can only be set on items that are in the widget.
    void ApplyExpansion(TTreeNode* node)
    {
        if (QTreeWidgetItem* item = ItemOf(node)) item->setExpanded(node->Expanded());
        for (int i = 0; i < node->Count(); ++i) ApplyExpansion(node->Item(i));
    }

    void Rebuild() override
    {
        QTreeWidget* w = View();
        w->setUpdatesEnabled(false);
        FItems.clear();
        FNodes.clear();
        w->clear();
        QList<QTreeWidgetItem*> roots;
        TTreeNodes& nodes = FTree->Items();
        for (int i = 0; i < nodes.RootCount(); ++i) roots << Make(nodes.Root(i));
        w->addTopLevelItems(roots);
        for (int i = 0; i < nodes.RootCount(); ++i) ApplyExpansion(nodes.Root(i));
        FShownSelected = nullptr;
        SyncSelection();
        w->setUpdatesEnabled(true);
        Backend().CountRebuild();
    }

    // The node was added or changed: its item exists, in its place among its siblings.
    void Place(TTreeNode* node) override
    {
        if (node->Deleting()) return;
        TTreeNode* parent = node->Parent();
        if (QTreeWidgetItem* item = ItemOf(node)) {
            SyncItem(node, item);
            SyncChildren(node);
        } else if (parent && !ItemOf(parent)) {
            Place(parent);
            return;
        } else if (InsertNew(node)) {
            return;
        }
        SyncChildren(parent);
    }

    TTreeNode* Sibling(TTreeNode* parent, int i) const
    {
        return parent ? parent->Item(i) : FTree->Items().Root(i);
    }

    // The common case of one new node among siblings already shown: inserted in its place
    // without looking at the others. False when the siblings need a full sync.
    bool InsertNew(TTreeNode* node)
    {
        TTreeNode* parent = node->Parent();
        QTreeWidgetItem* parentItem = parent ? ItemOf(parent) : View()->invisibleRootItem();
        const int count = parent ? parent->Count() : FTree->Items().RootCount();
        const int index = node->Index();
        if (parentItem->childCount() != count - 1 || index > parentItem->childCount()) return false;
        auto matches = [&](int i) {
            return i < 0 || i >= count || i == index ||
                   parentItem->child(i) == ItemOf(Sibling(parent, i));
        };
        parentItem->insertChild(index, Make(node));
        ApplyExpansion(node);
        if (!matches(index - 1) || !matches(index + 1)) return false;
        if (parent) SyncItem(parent, parentItem);
        return true;
    }

    // Makes the Qt children of the node (the roots for null) the model's, in its order.
    void SyncChildren(TTreeNode* parent)
    {
        QTreeWidget* w = View();
        QTreeWidgetItem* parentItem = parent ? ItemOf(parent) : w->invisibleRootItem();
        if (!parentItem) return;
        const int count = parent ? parent->Count() : FTree->Items().RootCount();
        auto child = [&](int i) { return Sibling(parent, i); };
        bool same = parentItem->childCount() == count;
        for (int i = 0; same && i < count; ++i) same = parentItem->child(i) == ItemOf(child(i));
        if (same) return;
        QList<QTreeWidgetItem*> taken = parentItem->takeChildren();
        QList<QTreeWidgetItem*> ordered;
        for (int i = 0; i < count; ++i) {
            QTreeWidgetItem* item = ItemOf(child(i));
            ordered << (item ? item : Make(child(i)));
        }
        // Items the model no longer has (dropped during an update bracket) go now.
        for (QTreeWidgetItem* item : taken)
            if (!ordered.contains(item)) delete item;
        parentItem->addChildren(ordered);
        for (int i = 0; i < count; ++i) ApplyExpansion(child(i));
        if (parent) SyncItem(parent, parentItem);
    }

    void Unmap(QTreeWidgetItem* item)
    {
        for (int i = 0; i < item->childCount(); ++i) Unmap(item->child(i));
        auto it = FNodes.find(item);
        if (it != FNodes.end()) {
            FItems.erase(it->second);
            if (FShownSelected == it->second) FShownSelected = nullptr;
            FNodes.erase(it);
        }
    }

    // The node is about to be freed: its item (and those below) lose their node at once;
    // outside an update bracket the item goes too.
    void Forget(const TTreeNode* node) override
    {
        QTreeWidgetItem* item = ItemOf(node);
        if (!item) return;
        Unmap(item);
        if (!FTree->DrawUpdating()) delete item;
    }

    void ForgetAll() override
    {
        FItems.clear();
        FNodes.clear();
        FShownSelected = nullptr;
        if (!FTree->DrawUpdating()) View()->clear();
    }

    void SyncExpanded(TTreeNode* node) override
    {
        if (QTreeWidgetItem* item = ItemOf(node)) {
            SyncChildren(const_cast<TTreeNode*>(node));
            item->setExpanded(node->Expanded());
        }
    }

    // Pictures are looked up as the nodes are made.
    void SyncPictures(const TTreeNode*) override { Rebuild(); }

    void SyncSelection() override
    {
        QTreeWidget* w = View();
        TTreeNode* selected = FTree->Selected();
        // The node that was drawn with its selected picture gets its normal one back.
        TTreeNode* previous = FShownSelected;
        FShownSelected = selected;
        if (previous && previous != selected)
            if (QTreeWidgetItem* item = ItemOf(previous)) item->setIcon(0, IconOf(previous));
        QTreeWidgetItem* item = selected ? ItemOf(selected) : nullptr;
        if (!item) {
            w->setCurrentItem(nullptr);
            w->clearSelection();
            return;
        }
        item->setIcon(0, IconOf(selected));
        w->setCurrentItem(item);
        w->scrollToItem(item);
    }

    // The button lies in the one indentation step left of the item's content. With content
    // starting at 40 and an indentation of 20, x from 20 to 39 hits. The row is already known from
    // itemAt, so y is not tested.
    bool OnExpandButton(QTreeWidgetItem* item, const QPoint& pos) const
    {
        const QRect r = View()->visualItemRect(item);
        return pos.x() < r.left() && pos.x() >= r.left() - View()->indentation();
    }

    bool Press(QMouseEvent& me, bool doubleClick) override
    {
        const QPoint pos = me.position().toPoint();
        QTreeWidgetItem* item = View()->itemAt(pos);
        TTreeNode* node = NodeOf(item);
        TCustomTreeView* tree = FTree;
        View()->setFocus(Qt::MouseFocusReason);
        if (me.button() == Qt::LeftButton && node && OnExpandButton(item, pos)) {
            Application->RunGuarded(tree, [tree, node] {
                if (node->Expanded())
                    tree->CollapseNode(node);
                else
                    tree->ExpandNode(node);
            });
            return true;
        }
        if (doubleClick && me.button() == Qt::LeftButton) {
            Application->RunGuarded(tree, [tree, node] { tree->DoubleClickNode(node); });
            return true;
        }
        if (me.button() == Qt::MiddleButton) return true;
        const TMouseButton button = me.button() == Qt::RightButton ? mbRight : mbLeft;
        const TShiftState shift = ShiftStateOf(me.modifiers(), me.buttons());
        const TPoint at(pos.x(), pos.y());
        Application->RunGuarded(
            tree, [tree, node, button, shift, at] { tree->ClickNode(node, button, shift, &at); });
        return true;
    }

    TCustomTreeView* FTree;
    // The two maps are inverses and must change together. They own nothing: the items belong to
    // the widget and the nodes to the model.
    std::unordered_map<const TTreeNode*, QTreeWidgetItem*> FItems;
    std::unordered_map<const QTreeWidgetItem*, TTreeNode*> FNodes;
    // The node last drawn with its selected picture, or null.
    TTreeNode* FShownSelected = nullptr;
    // The node whose image is being asked for, null outside IconOf.
    const TTreeNode* FAskingImageOf = nullptr;
};
}  // namespace

std::unique_ptr<TUIPeer> TQtBackend::MakeTreePeer(TCustomTreeView* tree)
{
    return std::make_unique<TTreePeer>(*this, tree);
}
