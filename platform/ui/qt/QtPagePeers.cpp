// The page control as a QTabWidget and its tab sheets as its pages. A click on a tab goes to
// TPageControl::ClickTab (with the position among the shown tabs); the active page and the
// tabs' visibility are drawn from the model.
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include "platform/ui/Forms.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPeer.h"

namespace {
class TTabSheetPeer : public TQtPeer {
public:
    TTabSheetPeer(TQtBackend& backend, TTabSheet* sheet)
        : TQtPeer(backend, sheet, new TAlignHost(backend, sheet))
    {
    }
    QWidget* ClientHost() const override { return Widget(); }
    // The tab widget shows and hides its pages itself.
    void SyncAll() override
    {
        ApplyFont();
        Widget()->setEnabled(Control()->Enabled());
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Visible || what == TUIChange::Bounds) return;
        if (what == TUIChange::Text)
            if (TPageControl* pages = static_cast<TTabSheet*>(Control())->PageControl())
                Backend().Changed(pages, TUIChange::Items, static_cast<TTabSheet*>(Control()));
        TQtPeer::Changed(what, detail);
    }
};

class TPageControlPeer : public TQtPeer {
public:
    TPageControlPeer(TQtBackend& backend, TPageControl* pages)
        : TQtPeer(backend, pages, new QTabWidget), FPages(pages)
    {
        backend.Watch(Tabs()->tabBar(), this);
    }

    // Sheets join as pages when the tabs are synchronised.
    void AttachChild(TQtPeer* child) override
    {
        child->SetLaidOutIn(nullptr);
        SyncTabs();
    }

    void SyncAll() override
    {
        SyncTabs();
        TQtPeer::SyncAll();
    }

    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (!Widget()) return;
        switch (what) {
            case TUIChange::Items:
            case TUIChange::ActivePage:
            case TUIChange::ItemDeleting:
                SyncTabs(what == TUIChange::ItemDeleting ? detail.Page() : nullptr);
                break;
            default:
                TQtPeer::Changed(what, detail);
                break;
        }
    }

    bool Input(QObject* watched, QEvent* event) override
    {
        QTabBar* bar = Tabs()->tabBar();
        if (watched == bar) {
            if (event->type() == QEvent::Wheel) return true;  // Qt would change the page on its own
            if (event->type() == QEvent::MouseButtonPress) {
                auto* me = static_cast<QMouseEvent*>(event);
                const int index = bar->tabAt(me->position().toPoint());
                if (index < 0 || me->button() != Qt::LeftButton) return true;
                int shown = 0;
                for (int i = 0; i < index; ++i)
                    if (bar->isTabVisible(i)) ++shown;
                TPageControl* pages = FPages;
                Application->RunGuarded(pages, [pages, shown] { pages->ClickTab(shown); });
                return true;
            }
            if (event->type() == QEvent::MouseButtonRelease ||
                event->type() == QEvent::MouseButtonDblClick)
                return true;
        }
        if (event->type() == QEvent::KeyPress)
            return Backend().RouteKey(FPages, *static_cast<QKeyEvent*>(event), true);
        return false;
    }

private:
    QTabWidget* Tabs() const { return static_cast<QTabWidget*>(Widget()); }

    // Pages in the model's order, each tab shown or hidden as the model has it, the active
    // page current. leaving: a sheet that is about to leave.
    void SyncTabs(const TTabSheet* leaving = nullptr)
    {
        QTabWidget* tabs = Tabs();
        std::vector<QWidget*> wanted;
        std::vector<TTabSheet*> sheets;
        for (int i = 0; i < FPages->PageCount(); ++i) {
            TTabSheet* sheet = FPages->Pages(i);
            if (sheet == leaving) continue;
            QWidget* page = Backend().WidgetOf(sheet);
            if (!page) page = Backend().EnsurePeer(sheet) ? Backend().WidgetOf(sheet) : nullptr;
            if (!page) continue;
            wanted.push_back(page);
            sheets.push_back(sheet);
        }
        // Pages that are not the model's leave the tab widget (their peers own them).
        for (int i = tabs->count() - 1; i >= 0; --i)
            if (std::find(wanted.begin(), wanted.end(), tabs->widget(i)) == wanted.end())
                tabs->removeTab(i);
        for (size_t i = 0; i < wanted.size(); ++i) {
            const int at = tabs->indexOf(wanted[i]);
            const QString caption = ToQString(sheets[i]->Caption());
            if (at != int(i)) {
                if (at >= 0) tabs->removeTab(at);
                tabs->insertTab(int(i), wanted[i], caption);
            } else if (tabs->tabText(int(i)) != caption) {
                tabs->setTabText(int(i), caption);
            }
            tabs->setTabVisible(int(i), sheets[i]->TabVisible());
        }
        TTabSheet* active = FPages->ActivePage();
        auto it = std::find(sheets.begin(), sheets.end(), active);
        if (it != sheets.end()) {
            const int index = int(it - sheets.begin());
            tabs->setCurrentIndex(index);
            // A hidden tab's page stays the one shown.
            if (tabs->currentIndex() != index)
                for (QWidget* page : wanted) page->setVisible(page == wanted[size_t(index)]);
        }
    }

    TPageControl* FPages;
};
}  // namespace

std::unique_ptr<TUIPeer> TQtBackend::MakePageControlPeer(TPageControl* pages)
{
    return std::make_unique<TPageControlPeer>(*this, pages);
}

std::unique_ptr<TUIPeer> TQtBackend::MakeTabSheetPeer(TTabSheet* sheet)
{
    return std::make_unique<TTabSheetPeer>(*this, sheet);
}
