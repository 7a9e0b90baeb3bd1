// A peer draws one control with a Qt widget. The base class handles what every control has
// (visibility, enabled state, font, hint, bounds); each kind of control adds its own state and
// turns its widget's input into the control's input entry points.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/ui/Controls.h"
#include "platform/ui/qt/QtBackend.h"

class QEvent;

class TQtPeer {
public:
    TQtPeer(TQtBackend& backend, TControl* control, QWidget* widget);
    virtual ~TQtPeer();
    TQtPeer(const TQtPeer&) = delete;
    TQtPeer& operator=(const TQtPeer&) = delete;

    TControl* Control() const { return FControl; }
    // The widget placed in the parent; null once Qt has deleted it with its parent.
    QWidget* Widget() const { return FWidget.data(); }
    // Where children's widgets live (null for controls without children).
    virtual QWidget* ClientHost() const { return nullptr; }
    // The client area inside the host, in the host's coordinates.
    virtual TRect ClientRect() const;
    // The widget whose origin is the control's client origin.
    virtual QWidget* ClientOriginWidget() const { return Widget(); }

    // Takes a child's peer (the base puts its widget into the client host).
    virtual void AttachChild(TQtPeer* child);
    // Applies the whole state (after the peer and its children were made).
    virtual void SyncAll();
    virtual void Changed(TUIChange what, const TUIChangeDetail& detail);
    // Input on a watched object; true when it was handled and Qt must not see it.
    virtual bool Input(QObject* watched, QEvent* event);

    // The parent whose layout holds this peer (kept, since the control may already have left).
    TWinControl* LaidOutIn() const { return FLaidOutIn; }
    void SetLaidOutIn(TWinControl* parent) { FLaidOutIn = parent; }
    // The rectangle the layout gave this peer.
    const TRect& LaidOut() const { return FLaidOut; }
    void SetLaidOut(const TRect& r) { FLaidOut = r; }

protected:
    TQtBackend& Backend() const { return FBackend; }
    // Signal connections use this as context, so that none outlives the peer.
    QObject* Context() { return &FContext; }
    void ApplyVisible();
    void ApplyFont();
    virtual void ApplyColor();

private:
    TQtBackend& FBackend;
    TControl* FControl;
    QPointer<QWidget> FWidget;
    QObject FContext;
    TWinControl* FLaidOutIn = nullptr;
    TRect FLaidOut;
};

// Makes the peer that draws the control, or null for controls drawn by their parent's peer
// (toolbar buttons and separators).
std::unique_ptr<TQtPeer> MakePeer(TQtBackend& backend, TControl* control);

// A plain widget that lays out its aligned children whenever it is resized.
class TAlignHost : public QWidget {
public:
    TAlignHost(TQtBackend& backend, TWinControl* control, QWidget* parent = nullptr);
    // A caption drawn centred (panels), and a sunken or raised frame.
    void SetCaption(const QString& caption)
    {
        FCaption = caption;
        update();
    }
    void SetBevel(int bevel)
    {
        FBevel = bevel;
        update();
    }
    TWinControl* Control() const { return FControl; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TQtBackend& FBackend;
    TWinControl* FControl;
    QString FCaption;
    int FBevel = 0;  // 0 none, 1 raised, 2 lowered
};
