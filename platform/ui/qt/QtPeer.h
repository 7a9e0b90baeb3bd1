// A peer that draws its control with a Qt widget.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/ui/Controls.h"
#include "platform/ui/PeerBackend.h"
#include "platform/ui/qt/QtBackend.h"

class QEvent;

class TQtPeer : public TUIPeer {
public:
    TQtPeer(TQtBackend& backend, TControl* control, QWidget* widget);
    ~TQtPeer() override;

    // The widget placed in the parent; null once Qt has deleted it with its parent.
    QWidget* Widget() const { return FWidget.data(); }
    // Where children's widgets live (null for controls without children).
    virtual QWidget* ClientHost() const { return nullptr; }
    // The widget whose origin is the control's client origin.
    virtual QWidget* ClientOriginWidget() const { return Widget(); }

    // Takes a child's peer (the base puts its widget into the client host).
    virtual void AttachChild(TQtPeer* child);
    // Input on a watched object; true when it was handled and Qt must not see it.
    virtual bool Input(QObject* watched, QEvent* event);

    // TUIPeer
    bool Open(TUIPeer* parent) override;
    bool Exists() const override { return Widget() != nullptr; }
    // A peer whose widget still exists takes children; without a client host theirs stay
    // hidden.
    bool TakesChildren() const override { return Exists(); }
    bool HasClientHost() const override { return ClientHost() != nullptr; }
    TRect ClientRect() const override;

protected:
    TQtBackend& Backend() const { return static_cast<TQtBackend&>(TUIPeer::Backend()); }
    void Move(const TRect& r) override;
    void ApplyVisible() override;
    void ApplyEnabled() override;
    void ApplyFont() override;
    void ApplyColor() override {}
    void ApplyHint() override;
    // Signal connections use this as context, so that none outlives the peer.
    QObject* Context() { return &FContext; }

private:
    QPointer<QWidget> FWidget;
    QObject FContext;
};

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
