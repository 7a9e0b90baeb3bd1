/*
 * Ties the window classes to Qt in both directions. Events of watched Qt objects pass through one
 * event filter to the peer registered for them, while requests from the classes become Qt timers,
 * menus, cursors and event loops. The two sides find each other through maps keyed by address, so
 * an entry must go when its object does; the timer and menu callbacks look in these maps before
 * they touch a counterpart. Work that must not run inside its caller is queued on the event loop.
 */
#include "platform/ui/qt/QtBackend.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QToolBar>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Toolbar97.h"
#include "platform/ui/AlignLayout.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtKeys.h"
#include "platform/ui/qt/QtMessageBox.h"
#include "platform/ui/qt/QtPeer.h"

namespace {
void ApplyItem(QAction* action, const TMenuItem* item)
{
    // Some Qt styles draw a separator that has a text as a titled section, so a line gets none.
    if (!action->isSeparator()) action->setText(ToQString(TPeerBackend::MenuText(item)));
    action->setEnabled(item->Enabled());
    action->setVisible(item->Visible());
    // An action is checkable only while its item is checked: an unchecked item stays a plain
    // action that a click cannot toggle.
    action->setCheckable(item->Checked());
    action->setChecked(item->Checked());
}
}  // namespace

TQtBackend::TQtBackend()
{
    Screen->SetDefaultFontName(FromQString(QApplication::font().family()));
    Application->SetBackend(this);
}

TQtBackend::~TQtBackend()
{
    // Peers go while this object is still whole, since dropping them can call back into it. The
    // Application test covers a teardown in which that object has gone first.
    if (FOverrideCursor) QApplication::restoreOverrideCursor();
    for (auto& entry : FTimers) delete entry.second;
    FTimers.clear();
    DropAllPeers();
    if (Application) Application->SetBackend(nullptr);
}

TQtPeer* TQtBackend::PeerOf(const TComponent* component) const
{
    // The cast is unchecked: it relies on each Make...Peer override of this class returning a
    // TQtPeer.
    return static_cast<TQtPeer*>(TPeerBackend::PeerOf(component));
}

QWidget* TQtBackend::WidgetOf(const TComponent* component) const
{
    TQtPeer* peer = PeerOf(component);
    return peer ? peer->Widget() : nullptr;
}

TQtPeer* TQtBackend::EnsurePeer(TControl* control)
{
    return static_cast<TQtPeer*>(TPeerBackend::EnsurePeer(control));
}

void TQtBackend::Watch(QObject* object, TQtPeer* peer)
{
    // Watching an object again only replaces its peer; the filter and the destroyed connection are
    // already in place.
    if (!FWatched.contains(object)) {
        object->installEventFilter(this);
        connect(object, &QObject::destroyed, this,
                [this](QObject* gone) { FWatched.remove(gone); });
    }
    FWatched.insert(object, peer);
}

// Removes every object of the peer, as one peer may watch several. The event filter stays
// installed on them, but eventFilter finds no entry and lets their events through.
void TQtBackend::Unwatch(TQtPeer* peer)
{
    for (auto it = FWatched.begin(); it != FWatched.end();) {
        if (it.value() == peer)
            it = FWatched.erase(it);
        else
            ++it;
    }
}

bool TQtBackend::eventFilter(QObject* watched, QEvent* event)
{
    auto it = FWatched.constFind(watched);
    if (it == FWatched.constEnd()) return false;
    return it.value()->Input(watched, event);
}

void TQtBackend::LayoutChildrenSoon(TWinControl* control)
{
    QTimer::singleShot(0, this, [this, control] { LayoutChildren(control); });
}

bool TQtBackend::RouteKey(TWinControl* control, const QKeyEvent& event, bool textKeys)
{
    return TPeerBackend::RouteKey(control, VirtualKeyOf(event), ShiftStateOf(event.modifiers()),
                                  textKeys);
}

bool TQtBackend::TypeText(TWinControl* control, const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QByteArray text = event.text().toUtf8();
    // Enter gives 0x0D and Delete may give 0x7F, neither of which is text. Without the unsigned
    // cast, a UTF-8 lead byte such as 0xC3 could be negative and be refused as a control
    // character.
    if (text.isEmpty() || static_cast<unsigned char>(text[0]) < 0x20 || text[0] == 0x7F)
        return false;
    // One call per byte: "é" reaches TypeChar twice, as 0xC3 and then 0xA9.
    for (const char ch : text)
        Application->RunGuarded(control, [control, ch] { control->TypeChar(ch); });
    return true;
}

// ---------------------------------------------------------------------------------------------
// Timers that go

void TQtBackend::TimerDestroying(TTimer* timer)
{
    auto it = FTimers.find(timer);
    if (it == FTimers.end()) return;
    // Later: the timer may be destroyed by its own handler.
    it->second->stop();
    // The timeout callback holds the bare timer pointer, so it is cut off now, not when Qt gets
    // round to the deletion.
    it->second->disconnect();
    it->second->deleteLater();
    FTimers.erase(it);
}

// ---------------------------------------------------------------------------------------------
// Menus

void TQtBackend::FillMenu(QWidget* menu, TMenuItem* parent, bool connectTriggered)
{
    // Recurses for sub-menus, whose QMenu is a child of the menu being filled, so deleting the
    // outermost menu deletes the whole tree. An item can have actions in several menus at once,
    // which is why FItemActions keeps a list for each item.
    for (int i = 0; i < parent->Count(); ++i) {
        TMenuItem* item = parent->Items(i);
        QAction* action = nullptr;
        if (item->IsLine()) {
            action = new QAction(menu);
            action->setSeparator(true);
        } else if (item->Count() > 0) {
            auto* sub = new QMenu(ToQString(item->Caption()), menu);
            FillMenu(sub, item, connectTriggered);
            action = sub->menuAction();
        } else {
            action = new QAction(menu);
            if (connectTriggered)
                connect(action, &QAction::triggered, this, [this, action] {
                    // Looked up at the click instead of captured: after ForgetItem the action may
                    // still be on screen, but it finds null here and does nothing.
                    if (TMenuItem* chosen = ItemOfAction(action)) chosen->ChooseByUser();
                });
        }
        ApplyItem(action, item);
        menu->addAction(action);
        FActionItems.insert(action, item);
        FItemActions[item].push_back(action);
        // Clears only the action's own entry. The pointer left in FItemActions turns null by
        // itself, and UpdateActions sweeps it out.
        connect(action, &QObject::destroyed, this, [this, action] { FActionItems.remove(action); });
    }
}

TMenuItem* TQtBackend::ItemOfAction(QAction* action) const
{
    return FActionItems.value(action, nullptr);
}

void TQtBackend::UpdateActions(const TMenuItem* item)
{
    auto it = FItemActions.find(item);
    if (it == FItemActions.end()) return;
    auto& actions = it->second;
    actions.erase(std::remove_if(actions.begin(), actions.end(),
                                 [](const QPointer<QAction>& a) { return a.isNull(); }),
                  actions.end());
    for (const QPointer<QAction>& action : actions) ApplyItem(action.data(), item);
}

void TQtBackend::ForgetItem(const TMenuItem* item)
{
    auto it = FItemActions.find(item);
    if (it == FItemActions.end()) return;
    for (const QPointer<QAction>& action : it->second)
        if (action) FActionItems.remove(action.data());
    FItemActions.erase(it);
}

// True means the change was drawn on the existing actions; a deletion only drops the item's
// entries and returns false like the remaining changes.
bool TQtBackend::MenuItemChanged(const TMenuItem* item, TUIChange what)
{
    switch (what) {
        case TUIChange::Text:
        case TUIChange::Enabled:
        case TUIChange::Visible:
        case TUIChange::Checked:
        case TUIChange::Picture:
            UpdateActions(item);
            return true;
        case TUIChange::ItemDeleting:
            ForgetItem(item);
            return false;
        default:
            return false;
    }
}

void TQtBackend::PostMenuRebuild()
{
    QTimer::singleShot(0, this, [this] { RebuildMenuBars(); });
}

void TQtBackend::PopupMenu(TPopupMenu* menu, int x, int y)
{
    TMenuItem* chosen = nullptr;
    {
        QMenu popup(ActiveWindowWidget());
        FillMenu(&popup, menu->Items(), false);
        // Resolved while the popup lives, because its actions take their FActionItems entries with
        // them when it is destroyed.
        if (QAction* action = popup.exec(QPoint(x, y))) chosen = ItemOfAction(action);
    }
    // After the menu has gone: the handler may free the menu itself.
    if (chosen) chosen->ChooseByUser();
}

// ---------------------------------------------------------------------------------------------
// The loop, timers, posted messages, message boxes, modal forms, cursor, fonts

void TQtBackend::RunMessageLoop()
{
    QEventLoop loop;
    // Loops can nest: QuitMessageLoop ends the innermost one, and the outer loop becomes current
    // again afterwards.
    QEventLoop* outer = FMainLoop;
    FMainLoop = &loop;
    loop.exec();
    FMainLoop = outer;
}

void TQtBackend::QuitMessageLoop()
{
    if (FMainLoop) FMainLoop->exit();
}

void TQtBackend::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TQtBackend::MessagesPosted()
{
    // Several posts before the loop turns share one delivery. The flag is cleared before
    // delivering, so a message posted by a handler queues a new round instead of being missed.
    if (FPostPending) return;
    FPostPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            FPostPending = false;
            if (Application) Application->DeliverPostedMessages();
        },
        Qt::QueuedConnection);
}

void TQtBackend::StartTimer(TTimer* timer, unsigned interval)
{
    // The reference is to the map's slot, which is created null on first use. A later start reuses
    // the same QTimer and restarts it with the new interval.
    QTimer*& qtTimer = FTimers[timer];
    if (!qtTimer) {
        qtTimer = new QTimer(this);
        connect(qtTimer, &QTimer::timeout, this, [this, timer] {
            if (FTimers.count(timer)) timer->Fire();
        });
    }
    qtTimer->start(static_cast<int>(interval));
}

uint64_t TQtBackend::Milliseconds()
{
    // Counts from the first call, so only differences between two results mean anything.
    static QElapsedTimer clock;
    if (!clock.isValid()) clock.start();
    return static_cast<uint64_t>(clock.elapsed());
}

void TQtBackend::StopTimer(TTimer* timer)
{
    auto it = FTimers.find(timer);
    if (it != FTimers.end()) it->second->stop();
}

QWidget* TQtBackend::ActiveWindowWidget() const
{
    if (QWidget* active = QApplication::activeWindow()) return active;
    return Application ? WidgetOf(Application->MainForm()) : nullptr;
}

int TQtBackend::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags)
{
    // A question asked under the hourglass still shows the arrow over its buttons.
    if (FOverrideCursor) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int answer = ShowQtMessageBox(ActiveWindowWidget(), text, caption, flags);
    // Qt stacks override cursors: this pops the arrow and uncovers the hourglass.
    if (FOverrideCursor) QApplication::restoreOverrideCursor();
    return answer;
}

void TQtBackend::RunModalLoop(TModalLoop& loop)
{
    QEventLoop events;
    FModalEventLoops[&loop] = &events;
    // A QEventLoop forgets an exit requested before exec, so a form that has already ended or has
    // its result must not enter the loop, or nothing might wake it.
    if (!loop.Ended && loop.Form->ModalResult() == mrNone) events.exec();
    FModalEventLoops.erase(&loop);
}

void TQtBackend::WakeModalLoop(TModalLoop& loop)
{
    auto it = FModalEventLoops.find(&loop);
    if (it != FModalEventLoops.end()) it->second->exit();
}

void TQtBackend::SetCursor(TCursor cursor)
{
    if (cursor == crHourGlass) {
        // Pushed once however often the hourglass is asked for, so a single restore removes it.
        // Any other cursor value just ends the hourglass.
        if (!FOverrideCursor) QApplication::setOverrideCursor(Qt::WaitCursor);
        FOverrideCursor = true;
    } else if (FOverrideCursor) {
        QApplication::restoreOverrideCursor();
        FOverrideCursor = false;
    }
}

void TQtBackend::ListFonts(TStringList& fonts)
{
    for (const QString& family : QFontDatabase::families()) fonts.Add(FromQString(family));
}

// Gives the client area's top left corner in screen coordinates; on false, origin is left as it
// was.
bool TQtBackend::ClientOrigin(const TControl* control, TPoint& origin)
{
    TQtPeer* peer = PeerOf(control);
    QWidget* widget = peer ? peer->ClientOriginWidget() : nullptr;
    if (!widget) return false;
    const QPoint p = widget->mapToGlobal(QPoint(0, 0));
    origin = TPoint(p.x(), p.y());
    return true;
}
