// The peer of a tree or list view, drawn by a QTreeView. Qt's view would select while a button
// is held and on release, and open its own context menu: this peer takes the mouse from it and
// hands presses and double-clicks to the view's click entry points (through Press), and keys
// to the control's key entry point, so that the view's state changes first and Qt only draws
// it. A text that is cut shows whole in a tooltip.
#pragma once

#include <QTreeView>

#include "platform/ui/qt/QtPeer.h"

class QMouseEvent;

class TQtViewPeer : public TQtPeer {
public:
    TQtViewPeer(TQtBackend& backend, TWinControl* control, QTreeView* view);

    QWidget* ClientOriginWidget() const override;
    bool Input(QObject* watched, QEvent* event) override;

protected:
    // A press or double-click on the viewport; true when Qt must not see it.
    virtual bool Press(QMouseEvent& event, bool doubleClick) = 0;
    // The viewport's size changed (the list fits its columns to the new room).
    virtual void ViewportResized() {}

private:
    bool MouseInput(QEvent* event);
    // A tooltip asked for over the viewport: the whole text of a cell or node that is cut (not
    // wide enough for its column, or past the view's edge); none for a text shown whole.
    bool ShowCutText(QEvent* event);
    QTreeView* View() const { return static_cast<QTreeView*>(Widget()); }
};
