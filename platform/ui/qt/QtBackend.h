// The Qt 6 Widgets backend: draws the window classes' state with Qt widgets and runs them on
// Qt's event loop. Peers (one per shown control) are made when a form is first shown, with
// those of all its controls; a person's input reaches the classes' input entry points, which
// change the state, which the peers then draw. Qt's own widgets never change the state on
// their own.
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/Backend.h"

class QAction;
class QEventLoop;
class QKeyEvent;
class QMenu;
class QTimer;
class QWidget;
class TControl;
class TWinControl;
class TMenu;
class TMenuItem;
class TQtPeer;

class TQtBackend : public QObject, public TUIBackend {
    Q_OBJECT
public:
    // Needs a QApplication; installs itself as the application's backend, and the destructor
    // puts back the one that does nothing.
    TQtBackend();
    ~TQtBackend() override;

    // The peer of a control (null when it is not shown yet) and its outer widget.
    TQtPeer* PeerOf(const TComponent* component) const;
    QWidget* WidgetOf(const TComponent* component) const;
    // Makes the peer of a form (with those of its controls) or of a control whose parent has
    // one; null when the control cannot have one yet.
    TQtPeer* EnsurePeer(TControl* control);

    // Input on the object goes to the peer's Input first.
    void Watch(QObject* object, TQtPeer* peer);
    void Unwatch(TQtPeer* peer);
    // Places the children of a control inside its client area (now, or soon when deferred).
    void LayoutChildren(TWinControl* control);
    void LayoutChildrenSoon(TWinControl* control);

    // A key pressed in a peer: the control's key entry point. Returns false for keys Qt keeps
    // (focus movement, modifier keys alone, and when textKeys is false the keys that edit
    // text).
    bool RouteKey(TWinControl* control, const QKeyEvent& event, bool textKeys);

    // Menus: fills a Qt menu (or menu bar) with the item's sub-items. Chosen actions of a
    // menu bar reach TMenuItem::ChooseByUser through their triggered signal.
    void FillMenu(QWidget* menu, TMenuItem* parent, bool connectTriggered);
    TMenuItem* ItemOfAction(QAction* action) const;

    // Times the peers rebuilt a whole tree or list (tests see that brackets draw once).
    int RebuildCount() const { return FRebuildCount; }
    void CountRebuild() { ++FRebuildCount; }

    // TUIBackend
    void Changed(TComponent* component, TUIChange what, const TUIChangeDetail& detail) override;
    void Destroying(TComponent* component) override;
    void RunMessageLoop() override;
    void QuitMessageLoop() override;
    void ProcessMessages() override;
    void MessagesPosted() override;
    void StartTimer(TTimer* timer, unsigned interval) override;
    void StopTimer(TTimer* timer) override;
    int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) override;
    void ShowModal(TCustomForm* form) override;
    void PopupMenu(TPopupMenu* menu, int x, int y) override;
    void SetCursor(TCursor cursor) override;
    void ListFonts(TStringList& fonts) override;
    bool ClientOrigin(const TControl* control, TPoint& origin) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TModalLoop {
        TCustomForm* Form;
        QEventLoop* Loop;
    };
    void ControlChanged(TControl* control, TUIChange what, const TUIChangeDetail& detail);
    void ParentChanged(TControl* control);
    void MenuChanged(TMenu* menu, TUIChange what, TMenuItem* item);
    void UpdateActions(TMenuItem* item);
    void ForgetAction(QAction* action);
    void ForgetItem(const TMenuItem* item);
    void RebuildMenuBarsSoon();
    void DropPeerTree(TControl* control);
    void EndModalLoops(const TCustomForm* form);
    void DestroyPeer(const TComponent* component);
    QWidget* ActiveWindowWidget() const;

    std::unordered_map<const TComponent*, std::unique_ptr<TQtPeer>> FPeers;
    QHash<QObject*, TQtPeer*> FWatched;
    std::unordered_map<const TTimer*, QTimer*> FTimers;
    QHash<QAction*, TMenuItem*> FActionItems;
    std::unordered_map<const TMenuItem*, std::vector<QPointer<QAction>>> FItemActions;
    std::vector<TModalLoop> FModalLoops;
    QEventLoop* FMainLoop = nullptr;
    bool FMenuRebuildPending = false;
    bool FPostPending = false;
    bool FOverrideCursor = false;
    int FRebuildCount = 0;
};
