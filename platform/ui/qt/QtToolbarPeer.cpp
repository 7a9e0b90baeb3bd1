// The toolbar as a QToolBar: each button is an action (picture, tool tip from the short hint,
// enabled and visible states) in the order of the buttons' Left, separators between them.
#include <QAction>
#include <QToolBar>
#include <algorithm>
#include <unordered_map>

#include "platform/ui/Forms.h"
#include "platform/ui/Toolbar97.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPeer.h"
#include "platform/ui/qt/QtPictures.h"

namespace {
// Mirrors a toolbar's buttons and separators into the actions of a QToolBar. Changes to child
// controls arrive through ToolbarItemChanged, which forgets a button that is being deleted,
// refreshes a single action, or rebuilds the bar when the order or the set of items may differ.
// Rebuild keeps the action of each button that stays, so FActions always says which buttons are
// shown, and finally has the parent lay out its children again. Clicks go back from the action to
// the button.
class TToolbarPeer : public TQtPeer {
public:
    TToolbarPeer(TQtBackend& backend, TToolbar97* toolbar)
        : TQtPeer(backend, toolbar, new QToolBar), FToolbar(toolbar)
    {
        // The bar's place in a dock comes from DockPos and DockRow in LayoutRequest, so Qt must
        // not let the user move or float it.
        Bar()->setMovable(false);
        Bar()->setFloatable(false);
        Bar()->setIconSize(QSize(16, 16));
        Bar()->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    ~TToolbarPeer() override
    {
        // Later: the peer may go while one of its actions is being triggered.
        for (auto& entry : FActions) entry.second->deleteLater();
        for (QAction* separator : FSeparators) separator->deleteLater();
    }

    void SyncAll() override
    {
        Rebuild();
        TQtPeer::SyncAll();
    }

    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Text) Bar()->setWindowTitle(ToQString(FToolbar->Caption()));
        TQtPeer::Changed(what, detail);
    }

    void ToolbarItemChanged(TControl* control, TUIChange what) override
    {
        // For a control being deleted the pointer serves only as a key; ButtonChanged would read
        // its parent and properties.
        if (what == TUIChange::ItemDeleting)
            Forget(control);
        else
            ButtonChanged(control, what);
    }

    // Toolbars sit in their dock by position and row, as large as their buttons.
    TAlignRequest LayoutRequest() const override
    {
        TAlignRequest request = TQtPeer::LayoutRequest();
        // Outside a TDock97 the base request stands. In a dock, a toolbar at DockPos 40 and
        // DockRow 1 with a size hint of 120 x 26 asks for (40, 26, 160, 52), and alNone goes with
        // these explicit bounds.
        if (!dynamic_cast<TDock97*>(LaidOutIn()) || !Widget()) return request;
        const QSize size = Widget()->sizeHint();
        request.Align = alNone;
        request.Bounds =
            TRect(FToolbar->DockPos(), FToolbar->DockRow() * size.height(),
                  FToolbar->DockPos() + size.width(), (FToolbar->DockRow() + 1) * size.height());
        return request;
    }

private:
    void ButtonChanged(TControl* control, TUIChange what)
    {
        auto* button = dynamic_cast<TToolbarButton97*>(control);
        auto found = button ? FActions.find(button) : FActions.end();
        const bool mine = control->Parent() == FToolbar;
        // Rebuilds when one action cannot express the change: Left decides the order, hidden
        // separators are left out, and a button may have joined (ours, but without an action) or
        // left (an action, but another parent). Otherwise only that button's action is refreshed.
        if (what == TUIChange::Parent || what == TUIChange::Bounds || what == TUIChange::Visible ||
            (mine && button && found == FActions.end()) || (!mine && found != FActions.end())) {
            Rebuild();
            return;
        }
        if (found != FActions.end()) Sync(button, found->second);
    }

    // The button is going: its action goes at once.
    void Forget(const TControl* control)
    {
        auto found = FActions.find(control);
        if (found == FActions.end()) return;
        Bar()->removeAction(found->second);
        found->second->deleteLater();
        FActions.erase(found);
    }

    QToolBar* Bar() const { return static_cast<QToolBar*>(Widget()); }

    void Sync(TToolbarButton97* button, QAction* action)
    {
        QIcon icon =
            button->Images() ? ImageListIcon(button->Images(), button->ImageIndex()) : QIcon();
        // The glyph is used when the button has no image list and also when the list has no
        // picture at that index.
        if (icon.isNull()) icon = PictureIcon(TImageEntry{button->Glyph(), AnsiString()});
        action->setIcon(icon);
        action->setText(ToQString(button->Caption()));
        action->setToolTip(ToQString(button->ShortHint()));
        action->setEnabled(button->Enabled());
        // A hidden button keeps its action and place in the bar, while a hidden separator gets no
        // action at all.
        action->setVisible(button->Visible());
    }

    void Rebuild()
    {
        QToolBar* bar = Bar();
        if (!bar) return;
        // clear takes the actions out of the bar without deleting the buttons' ones, which the
        // loop below can then add again in the new order.
        bar->clear();
        for (QAction* separator : FSeparators) separator->deleteLater();
        FSeparators.clear();
        std::vector<TControl*> children;
        for (int i = 0; i < FToolbar->ControlCount(); ++i)
            children.push_back(FToolbar->Controls(i));
        // Stable, so controls with equal Left keep the toolbar's own order: with A at 50, B at 0
        // and C at 50 the result is B, A, C.
        std::stable_sort(children.begin(), children.end(),
                         [](TControl* a, TControl* b) { return a->Left() < b->Left(); });
        std::unordered_map<const TControl*, QAction*> kept;
        for (TControl* child : children) {
            if (dynamic_cast<TToolbarSep97*>(child)) {
                if (child->Visible()) FSeparators.push_back(bar->addSeparator());
                continue;
            }
            auto* button = dynamic_cast<TToolbarButton97*>(child);
            if (!button) continue;
            QAction* action = nullptr;
            auto found = FActions.find(button);
            if (found != FActions.end()) {
                action = found->second;
                // Moving each reused action from FActions to kept leaves behind just those whose
                // button is no longer in the toolbar; they are deleted after the loop.
                FActions.erase(found);
            } else {
                // Created without a parent, and addAction does not take ownership, so this peer
                // must delete it. The signal is connected only here, so a reused action does not
                // click twice.
                action = new QAction;
                QObject::connect(action, &QAction::triggered, Context(),
                                 [button] { button->ClickByUser(); });
            }
            kept[button] = action;
            Sync(button, action);
            bar->addAction(action);
        }
        for (auto& entry : FActions) entry.second->deleteLater();
        FActions.swap(kept);
        // The size hint depends on the buttons, so the space the toolbar asks for may have
        // changed.
        if (FToolbar->Parent()) Backend().LayoutChildren(FToolbar->Parent());
    }

    TToolbar97* FToolbar;
    std::unordered_map<const TControl*, QAction*> FActions;
    std::vector<QAction*> FSeparators;
};
}  // namespace

std::unique_ptr<TUIPeer> TQtBackend::MakeToolbarPeer(TToolbar97* toolbar)
{
    return std::make_unique<TToolbarPeer>(*this, toolbar);
}
