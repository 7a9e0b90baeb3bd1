#include "platform/ui/qt/QtBackend.h"

#include <QAction>
#include <QApplication>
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
#include "platform/ui/qt/QtPeerKinds.h"

namespace {
bool IsToolbarItem(const TControl* control)
{
    return dynamic_cast<const TToolbarButton97*>(control) ||
           dynamic_cast<const TToolbarSep97*>(control);
}

// Keys that an edit box keeps for itself even with Ctrl: copy, paste, undo, word moves.
bool IsEditingKey(WORD vk, TShiftState shift)
{
    if (shift & ssAlt) return false;
    if (!(shift & ssCtrl))
        return !(vk >= VK_F1 && vk <= VK_F12) && vk != VK_RETURN && vk != VK_ESCAPE;
    switch (vk) {
        case 'A':
        case 'C':
        case 'V':
        case 'X':
        case 'Z':
        case 'Y':
        case VK_INSERT:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_HOME:
        case VK_END:
        case VK_BACK:
        case VK_DELETE:
            return true;
        default:
            return false;
    }
}

QString MenuText(const TMenuItem* item)
{
    QString text = ToQString(item->Caption());
    const AnsiString shortCut = ShortCutToText(item->ShortCut());
    // Shown beside the caption only: the form's key handling fires short-cuts, Qt must not.
    if (!shortCut.empty()) text += "\t" + ToQString(shortCut);
    return text;
}

void ApplyItem(QAction* action, const TMenuItem* item)
{
    if (!action->isSeparator()) action->setText(MenuText(item));
    action->setEnabled(item->Enabled());
    action->setVisible(item->Visible());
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
    if (FOverrideCursor) QApplication::restoreOverrideCursor();
    for (auto& entry : FTimers) delete entry.second;
    FTimers.clear();
    FPeers.clear();
    if (Application) Application->SetBackend(nullptr);
}

TQtPeer* TQtBackend::PeerOf(const TComponent* component) const
{
    auto it = FPeers.find(component);
    return it == FPeers.end() ? nullptr : it->second.get();
}

QWidget* TQtBackend::WidgetOf(const TComponent* component) const
{
    TQtPeer* peer = PeerOf(component);
    return peer ? peer->Widget() : nullptr;
}

TQtPeer* TQtBackend::EnsurePeer(TControl* control)
{
    if (!control) return nullptr;
    if (TQtPeer* existing = PeerOf(control)) {
        if (existing->Widget()) return existing;
        FPeers.erase(control);  // its widget went with an old parent's
    }
    TQtPeer* parentPeer = nullptr;
    if (!dynamic_cast<TCustomForm*>(control)) {
        parentPeer = control->Parent() ? PeerOf(control->Parent()) : nullptr;
        if (!parentPeer || !parentPeer->Widget()) return nullptr;
    }
    std::unique_ptr<TQtPeer> made = MakePeer(*this, control);
    if (!made) return nullptr;
    TQtPeer* peer = made.get();
    FPeers[control] = std::move(made);
    if (parentPeer) parentPeer->AttachChild(peer);
    auto* win = dynamic_cast<TWinControl*>(control);
    if (win)
        for (int i = 0; i < win->ControlCount(); ++i) EnsurePeer(win->Controls(i));
    peer->SyncAll();
    if (win) LayoutChildren(win);
    return peer;
}

void TQtBackend::DropPeerTree(TControl* control)
{
    if (auto* win = dynamic_cast<TWinControl*>(control))
        for (int i = 0; i < win->ControlCount(); ++i) DropPeerTree(win->Controls(i));
    FPeers.erase(control);
}

void TQtBackend::Watch(QObject* object, TQtPeer* peer)
{
    if (!FWatched.contains(object)) {
        object->installEventFilter(this);
        connect(object, &QObject::destroyed, this,
                [this](QObject* gone) { FWatched.remove(gone); });
    }
    FWatched.insert(object, peer);
}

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

void TQtBackend::LayoutChildren(TWinControl* control)
{
    // Looked up first: the control may be one that has gone (a host resized on its way out).
    TQtPeer* peer = PeerOf(control);
    if (!peer || !peer->ClientHost()) return;
    const TRect client = peer->ClientRect();
    std::vector<TAlignRequest> requests;
    std::vector<TQtPeer*> children;
    const bool dock = dynamic_cast<TDock97*>(control) != nullptr;
    for (int i = 0; i < control->ControlCount(); ++i) {
        TControl* child = control->Controls(i);
        TQtPeer* childPeer = PeerOf(child);
        if (!childPeer || !childPeer->Widget() || childPeer->LaidOutIn() != control) continue;
        TAlignRequest request;
        request.Align = child->Align();
        request.Bounds = child->BoundsRect();
        request.Visible = child->Visible();
        if (auto* toolbar = dynamic_cast<TToolbar97*>(child); toolbar && dock) {
            // Toolbars sit in their dock by position and row, as large as their buttons.
            const QSize size = childPeer->Widget()->sizeHint();
            request.Align = alNone;
            request.Bounds =
                TRect(toolbar->DockPos(), toolbar->DockRow() * size.height(),
                      toolbar->DockPos() + size.width(), (toolbar->DockRow() + 1) * size.height());
        }
        requests.push_back(request);
        children.push_back(childPeer);
    }
    const std::vector<TRect> rects = AlignRects(client, requests);
    for (size_t i = 0; i < rects.size(); ++i) {
        const TRect& r = rects[i];
        children[i]->SetLaidOut(r);
        children[i]->Widget()->setGeometry(r.Left, r.Top, std::max(0, r.Width()),
                                           std::max(0, r.Height()));
    }
}

void TQtBackend::LayoutChildrenSoon(TWinControl* control)
{
    QTimer::singleShot(0, this, [this, control] { LayoutChildren(control); });
}

bool TQtBackend::RouteKey(TWinControl* control, const QKeyEvent& event, bool textKeys)
{
    const WORD vk = VirtualKeyOf(event);
    if (vk == 0 || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_TAB)
        return false;
    const TShiftState shift = ShiftStateOf(event.modifiers());
    if (!textKeys && IsEditingKey(vk, shift)) return false;
    Application->RunGuarded(control, [control, vk, shift] { control->PressKey(vk, shift); });
    return true;
}

// ---------------------------------------------------------------------------------------------
// State changes

void TQtBackend::Changed(TComponent* component, TUIChange what, const TUIChangeDetail& detail)
{
    if (auto* menu = dynamic_cast<TMenu*>(component)) {
        MenuChanged(menu, what, const_cast<TMenuItem*>(detail.MenuItem()));
        return;
    }
    if (auto* control = dynamic_cast<TControl*>(component)) {
        ControlChanged(control, what, detail);
        return;
    }
    if (dynamic_cast<TCustomImageList*>(component)) {
        // Pictures are looked up when drawn: the views that use the list draw anew.
        for (auto& entry : FPeers) entry.second->Changed(TUIChange::Picture, {});
    }
}

void TQtBackend::ControlChanged(TControl* control, TUIChange what, const TUIChangeDetail& detail)
{
    if (what == TUIChange::Parent) {
        ParentChanged(control);
        return;
    }
    if (IsToolbarItem(control)) {
        if (TQtPeer* toolbar = control->Parent() ? PeerOf(control->Parent()) : nullptr)
            ToolbarButtonChanged(toolbar, control, what);
        return;
    }
    auto* form = dynamic_cast<TCustomForm*>(control);
    if (form && what == TUIChange::ModalResult) {
        EndModalLoops(form);
        return;
    }
    if (form && what == TUIChange::Visible) {
        if (form->Visible() && !PeerOf(form)) {
            EnsurePeer(form);  // made with every control, and shown
            return;
        }
        if (!form->Visible()) EndModalLoops(form);
    }
    if (TQtPeer* peer = PeerOf(control)) peer->Changed(what, detail);
}

void TQtBackend::ParentChanged(TControl* control)
{
    if (IsToolbarItem(control)) {
        // Whichever toolbar had it or has it now draws its buttons anew.
        for (auto& entry : FPeers)
            ToolbarButtonChanged(entry.second.get(), control, TUIChange::Parent);
        return;
    }
    if (dynamic_cast<TCustomForm*>(control)) return;  // forms stay windows of their own
    if (TQtPeer* peer = PeerOf(control)) {
        TWinControl* old = peer->LaidOutIn();
        DropPeerTree(control);
        if (old) LayoutChildrenSoon(old);
    }
    if (control->Parent() && PeerOf(control->Parent())) {
        EnsurePeer(control);
        LayoutChildren(control->Parent());
    }
}

void TQtBackend::Destroying(TComponent* component)
{
    if (auto* form = dynamic_cast<TCustomForm*>(component)) EndModalLoops(form);
    if (auto* timer = dynamic_cast<TTimer*>(component)) {
        auto it = FTimers.find(timer);
        if (it != FTimers.end()) {
            // Later: the timer may be destroyed by its own handler.
            it->second->stop();
            it->second->disconnect();
            it->second->deleteLater();
            FTimers.erase(it);
        }
        return;
    }
    if (auto* item = dynamic_cast<TMenuItem*>(component)) {
        ForgetItem(item);
        return;
    }
    if (auto* control = dynamic_cast<TControl*>(component)) DropPeerTree(control);
    FPeers.erase(component);
}

// ---------------------------------------------------------------------------------------------
// Menus

void TQtBackend::FillMenu(QWidget* menu, TMenuItem* parent, bool connectTriggered)
{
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
                    if (TMenuItem* chosen = ItemOfAction(action)) chosen->ChooseByUser();
                });
        }
        ApplyItem(action, item);
        menu->addAction(action);
        FActionItems.insert(action, item);
        FItemActions[item].push_back(action);
        connect(action, &QObject::destroyed, this, [this, action] { FActionItems.remove(action); });
    }
}

TMenuItem* TQtBackend::ItemOfAction(QAction* action) const
{
    return FActionItems.value(action, nullptr);
}

void TQtBackend::UpdateActions(TMenuItem* item)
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

void TQtBackend::MenuChanged(TMenu* menu, TUIChange what, TMenuItem* item)
{
    switch (what) {
        case TUIChange::Text:
        case TUIChange::Enabled:
        case TUIChange::Visible:
        case TUIChange::Checked:
        case TUIChange::Picture:
            if (item) {
                UpdateActions(item);
                return;
            }
            break;
        case TUIChange::ItemDeleting:
            if (item) ForgetItem(item);
            break;
        default:
            break;
    }
    if (dynamic_cast<TMainMenu*>(menu)) RebuildMenuBarsSoon();
}

// A menu bar is rebuilt from the loop, never while one of its menus is handling a choice.
void TQtBackend::RebuildMenuBarsSoon()
{
    if (FMenuRebuildPending) return;
    FMenuRebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        FMenuRebuildPending = false;
        for (auto& entry : FPeers) RebuildFormMenu(entry.second.get());
    });
}

void TQtBackend::PopupMenu(TPopupMenu* menu, int x, int y)
{
    TMenuItem* chosen = nullptr;
    {
        QMenu popup(ActiveWindowWidget());
        FillMenu(&popup, menu->Items(), false);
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
    QTimer*& qtTimer = FTimers[timer];
    if (!qtTimer) {
        qtTimer = new QTimer(this);
        connect(qtTimer, &QTimer::timeout, this, [this, timer] {
            if (FTimers.count(timer)) timer->Fire();
        });
    }
    qtTimer->start(static_cast<int>(interval));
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
    if (FOverrideCursor) QApplication::restoreOverrideCursor();
    return answer;
}

void TQtBackend::ShowModal(TCustomForm* form)
{
    if (!EnsurePeer(form) || !form->Visible()) return;
    QEventLoop loop;
    FModalLoops.push_back({form, &loop});
    if (form->ModalResult() == mrNone) loop.exec();
    FModalLoops.erase(std::remove_if(FModalLoops.begin(), FModalLoops.end(),
                                     [&](const TModalLoop& m) { return m.Loop == &loop; }),
                      FModalLoops.end());
}

void TQtBackend::EndModalLoops(const TCustomForm* form)
{
    for (auto it = FModalLoops.begin(); it != FModalLoops.end();) {
        if (it->Form == form) {
            it->Loop->exit();
            it = FModalLoops.erase(it);
        } else {
            ++it;
        }
    }
}

void TQtBackend::SetCursor(TCursor cursor)
{
    if (cursor == crHourGlass) {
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

bool TQtBackend::ClientOrigin(const TControl* control, TPoint& origin)
{
    TQtPeer* peer = PeerOf(control);
    QWidget* widget = peer ? peer->ClientOriginWidget() : nullptr;
    if (!widget) return false;
    const QPoint p = widget->mapToGlobal(QPoint(0, 0));
    origin = TPoint(p.x(), p.y());
    return true;
}
