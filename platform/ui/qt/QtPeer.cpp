/*
 * Ties a control to the Qt widget that draws it, and gives containers a host widget that lays out
 * its children. The constructor has the backend watch the widget; Open lets the parent's peer take
 * the widget into its client host; the Apply methods copy single properties from the control to
 * the widget. Qt may delete the widget first, so the methods that use it test it for null.
 */
#include "platform/ui/qt/QtPeer.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include "platform/ui/Forms.h"
#include "platform/ui/ListView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Toolbar97.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/qt/QtConvert.h"

TQtPeer::TQtPeer(TQtBackend& backend, TControl* control, QWidget* widget)
    : TUIPeer(backend, control), FWidget(widget)
{
    if (widget) backend.Watch(widget, this);
}

TQtPeer::~TQtPeer()
{
    // The watch ends first, since the widget outlives this peer until the deferred delete runs.
    Backend().Unwatch(this);
    // Later, not now: the widget may be the one whose event is being handled.
    if (QWidget* w = FWidget.data()) {
        // Hiding takes it off the screen at once, while the object waits for the event loop.
        w->hide();
        w->deleteLater();
    }
}

TRect TQtPeer::ClientRect() const
{
    QWidget* host = ClientHost();
    return host ? TRect(0, 0, host->width(), host->height()) : TRect();
}

void TQtPeer::AttachChild(TQtPeer* child)
{
    QWidget* host = ClientHost();
    QWidget* w = child->Widget();
    if (!host || !w) return;
    // Qt hides a widget when its parent changes, so it stays unseen until it is shown again, as
    // ApplyVisible does.
    w->setParent(host);
    child->SetLaidOutIn(dynamic_cast<TWinControl*>(Control()));
}

bool TQtPeer::Open(TUIPeer* parent)
{
    if (parent) static_cast<TQtPeer*>(parent)->AttachChild(this);
    return true;
}

void TQtPeer::Move(const TRect& r)
{
    // Negative sizes are cut to 0: a rectangle with Left 10 and Right 4 gives width 0.
    if (QWidget* w = Widget())
        w->setGeometry(r.Left, r.Top, std::max(0, r.Width()), std::max(0, r.Height()));
}

void TQtPeer::ApplyVisible()
{
    QWidget* w = Widget();
    // A widget without a parent would become a window of its own.
    if (w && w->parentWidget()) w->setVisible(Control()->Visible());
}

void TQtPeer::ApplyEnabled()
{
    if (QWidget* w = Widget()) w->setEnabled(Control()->Enabled());
}

void TQtPeer::ApplyFont()
{
    if (QWidget* w = Widget()) w->setFont(ToQFont(Control()->Font()));
}

void TQtPeer::ApplyHint()
{
    const AnsiString& hint = Control()->Hint();
    // Only the part before the first bar is shown: "Open|Opens a file" gives "Open". Without a bar
    // the whole hint is used.
    if (QWidget* w = Widget()) w->setToolTip(ToQString(hint.substr(0, hint.find('|'))));
}

bool TQtPeer::Input(QObject* watched, QEvent* event)
{
    auto* win = dynamic_cast<TWinControl*>(Control());
    // Keys are routed only for a TWinControl; other events return false and go on to Qt.
    if (event->type() == QEvent::KeyPress && win)
        return Backend().RouteKey(win, *static_cast<QKeyEvent*>(event), true);
    return false;
}

// ---------------------------------------------------------------------------------------------

TAlignHost::TAlignHost(TQtBackend& backend, TWinControl* control, QWidget* parent)
    : QWidget(parent), FBackend(backend), FControl(control)
{
}

void TAlignHost::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FBackend.LayoutChildren(FControl);
}

void TAlignHost::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    if (FCaption.isEmpty() && FBevel == 0) return;
    QPainter painter(this);
    if (FBevel != 0) {
        QStyleOptionFrame option;
        option.initFrom(this);
        option.lineWidth = 1;
        option.midLineWidth = 0;
        option.state |= FBevel == 2 ? QStyle::State_Sunken : QStyle::State_Raised;
        option.frameShape = QFrame::Panel;
        style()->drawPrimitive(QStyle::PE_Frame, &option, &painter, this);
    }
    if (!FCaption.isEmpty()) painter.drawText(rect(), Qt::AlignCenter, FCaption);
}
