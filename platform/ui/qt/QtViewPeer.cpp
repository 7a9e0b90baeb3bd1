#include "platform/ui/qt/QtViewPeer.h"

#include <algorithm>

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolTip>

#include "platform/ui/ViewTexts.h"
#include "platform/ui/qt/QtConvert.h"

TQtViewPeer::TQtViewPeer(TQtBackend& backend, TWinControl* control, QTreeView* view)
    : TQtPeer(backend, control, view)
{
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    view->setUniformRowHeights(true);
    view->setIconSize(QSize(16, 16));
    backend.Watch(view->viewport(), this);
}

QWidget* TQtViewPeer::ClientOriginWidget() const
{
    return View() ? View()->viewport() : nullptr;
}

bool TQtViewPeer::Input(QObject* watched, QEvent* event)
{
    QTreeView* w = View();
    if (!w) return false;
    if (watched == w->viewport()) {
        if (event->type() == QEvent::Resize) ViewportResized();
        return event->type() == QEvent::ToolTip ? ShowCutText(event) : MouseInput(event);
    }
    if (watched == w && event->type() == QEvent::KeyPress) {
        auto* control = static_cast<TWinControl*>(Control());
        const auto& key = *static_cast<QKeyEvent*>(event);
        const bool routed = Backend().RouteKey(control, key, true);
        // What the key typed is the view's type-ahead: the class searches, and Qt's own
        // keyboard search never moves the selection behind its back.
        return Backend().TypeText(control, key) || routed;
    }
    return false;
}

bool TQtViewPeer::ShowCutText(QEvent* event)
{
    QTreeView* w = View();
    auto* help = static_cast<QHelpEvent*>(event);
    const QModelIndex index = w->indexAt(help->pos());
    const QString text = index.isValid() ? index.data(Qt::DisplayRole).toString() : QString();
    const QRect cell = w->visualRect(index);
    // What the view's own drawing needs for the cell (text, picture and padding), against the
    // width it has on the screen (a rectangle's right() is its last pixel, not past it).
    const int needed = w->sizeHintForIndex(index).width();
    const int shown = std::min(cell.left() + cell.width(), w->viewport()->width()) - cell.left();
    if (text.isEmpty() || needed <= shown) {
        QToolTip::hideText();
        return true;
    }
    const AnsiString whole = TooltipText(FromQString(text));
    QToolTip::showText(help->globalPos(), ToQString(whole), w->viewport(), cell);
    return true;
}

bool TQtViewPeer::MouseInput(QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ContextMenu) return true;
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
        type != QEvent::MouseButtonRelease && type != QEvent::MouseMove)
        return false;
    auto* me = static_cast<QMouseEvent*>(event);
    // Qt would select while the button is held and on release; the view's state has done so.
    if (type == QEvent::MouseButtonRelease) return true;
    if (type == QEvent::MouseMove) return me->buttons() != Qt::NoButton;
    return Press(*me, type == QEvent::MouseButtonDblClick);
}
