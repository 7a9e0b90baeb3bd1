#include "platform/ui/qt/QtViewPeer.h"

#include <QKeyEvent>
#include <QMouseEvent>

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
    if (watched == w->viewport()) return MouseInput(event);
    if (watched == w && event->type() == QEvent::KeyPress)
        return Backend().RouteKey(static_cast<TWinControl*>(Control()),
                                  *static_cast<QKeyEvent*>(event), true);
    return false;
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
