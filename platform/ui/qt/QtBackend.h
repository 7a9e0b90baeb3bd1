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

#include "platform/ui/PeerBackend.h"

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

class TQtBackend : public QObject, public TPeerBackend {
    Q_OBJECT
public:
    // Needs a QApplication; installs itself as the application's backend, and the destructor
    // puts back the one that does nothing.
    TQtBackend();
    ~TQtBackend() override;

    // The peer of a control (null when it is not shown yet) and its outer widget.
    TQtPeer* PeerOf(const TComponent* component) const;
    QWidget* WidgetOf(const TComponent* component) const;
    TQtPeer* EnsurePeer(TControl* control);

    // Input on the object goes to the peer's Input first.
    void Watch(QObject* object, TQtPeer* peer);
    void Unwatch(TQtPeer* peer);
    // Places the children of a control inside its client area from the loop.
    void LayoutChildrenSoon(TWinControl* control);

    // A key pressed in a peer: the control's key entry point (see TPeerBackend::RouteKey).
    bool RouteKey(TWinControl* control, const QKeyEvent& event, bool textKeys);
    // The text a key typed in a peer (no Ctrl, Alt or Meta held; no control character): the
    // control's character entry point, byte by byte of its UTF-8. False when it typed none.
    bool TypeText(TWinControl* control, const QKeyEvent& event);

    // Menus: fills a Qt menu (or menu bar) with the item's sub-items. Chosen actions of a
    // menu bar reach TMenuItem::ChooseByUser through their triggered signal.
    void FillMenu(QWidget* menu, TMenuItem* parent, bool connectTriggered);
    TMenuItem* ItemOfAction(QAction* action) const;

    // TUIBackend
    void RunMessageLoop() override;
    void QuitMessageLoop() override;
    void ProcessMessages() override;
    void MessagesPosted() override;
    void StartTimer(TTimer* timer, unsigned interval) override;
    void StopTimer(TTimer* timer) override;
    uint64_t Milliseconds() override;
    int MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags) override;
    void PopupMenu(TPopupMenu* menu, int x, int y) override;
    void SetCursor(TCursor cursor) override;
    void ListFonts(TStringList& fonts) override;
    bool ClientOrigin(const TControl* control, TPoint& origin) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

    // TPeerBackend
    std::unique_ptr<TUIPeer> MakeFormPeer(TCustomForm* form) override;
    std::unique_ptr<TUIPeer> MakeTreePeer(TCustomTreeView* tree) override;
    std::unique_ptr<TUIPeer> MakeListPeer(TCustomListView* list) override;
    std::unique_ptr<TUIPeer> MakePageControlPeer(TPageControl* pages) override;
    std::unique_ptr<TUIPeer> MakeTabSheetPeer(TTabSheet* sheet) override;
    std::unique_ptr<TUIPeer> MakeToolbarPeer(TToolbar97* toolbar) override;
    std::unique_ptr<TUIPeer> MakeStandardPeer(TControl* control) override;
    void RunModalLoop(TModalLoop& loop) override;
    void WakeModalLoop(TModalLoop& loop) override;
    void PostMenuRebuild() override;
    bool MenuItemChanged(const TMenuItem* item, TUIChange what) override;
    // The host that a control left may be the one being resized: it lays out from the loop.
    void LayoutAfterRemoval(TWinControl* parent) override { LayoutChildrenSoon(parent); }
    void TimerDestroying(TTimer* timer) override;
    void MenuItemDestroying(TMenuItem* item) override { ForgetItem(item); }

private:
    void UpdateActions(const TMenuItem* item);
    void ForgetItem(const TMenuItem* item);
    QWidget* ActiveWindowWidget() const;

    QHash<QObject*, TQtPeer*> FWatched;
    std::unordered_map<const TTimer*, QTimer*> FTimers;
    QHash<QAction*, TMenuItem*> FActionItems;
    std::unordered_map<const TMenuItem*, std::vector<QPointer<QAction>>> FItemActions;
    std::unordered_map<const TModalLoop*, QEventLoop*> FModalEventLoops;
    QEventLoop* FMainLoop = nullptr;
    bool FPostPending = false;
    bool FOverrideCursor = false;
};
