// Forms as top-level windows: caption, client size, position, window state, the main menu as
// a menu bar above the client area, and the close box reaching TCustomForm::Close.
#include <QCloseEvent>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtPeer.h"

namespace {
class TFormPeer : public TQtPeer {
public:
    TFormPeer(TQtBackend& backend, TCustomForm* form)
        : TQtPeer(backend, form, new QWidget(nullptr, WindowFlags(form))),
          FForm(form),
          FHost(new TAlignHost(backend, form))
    {
        QWidget* window = Widget();
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        FLayout = new QVBoxLayout(window);
        FLayout->setContentsMargins(0, 0, 0, 0);
        FLayout->setSpacing(0);
        // The layout gives the host to the window, which then owns and deletes it.
        FLayout->addWidget(FHost);
    }

    QWidget* ClientHost() const override { return FHost; }
    QWidget* ClientOriginWidget() const override { return FHost; }

    void SyncAll() override
    {
        ApplyFont();
        Widget()->setWindowTitle(ToQString(FForm->Caption()));
        RebuildMenuBar();
        ApplySize();
        ApplyVisible();
    }

    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        QWidget* window = Widget();
        if (!window) return;
        switch (what) {
            case TUIChange::Text:
                window->setWindowTitle(ToQString(FForm->Caption()));
                break;
            case TUIChange::Bounds:
                ApplyWindowState();
                ApplySize();
                break;
            case TUIChange::Visible:
                ApplyVisible();
                break;
            case TUIChange::Options:
                // The menu or the border style changed.
                if (window->windowFlags() != WindowFlags(FForm) && !window->isVisible())
                    window->setWindowFlags(WindowFlags(FForm));
                RebuildMenuBar();
                break;
            case TUIChange::Selection:
                if (TWinControl* active = FForm->ActiveControl())
                    if (QWidget* w = Backend().WidgetOf(active)) w->setFocus(Qt::OtherFocusReason);
                break;
            default:
                TQtPeer::Changed(what, detail);
                break;
        }
    }

    bool Input(QObject* watched, QEvent* event) override
    {
        if (watched == Widget() && event->type() == QEvent::Close) {
            // The form decides: its OnCloseQuery, a modal result, the end of the program.
            event->ignore();
            TCustomForm* form = FForm;
            Application->RunGuarded(form, [form] { form->Close(); });
            return true;
        }
        if (watched == Widget() && event->type() == QEvent::Resize) KeepClientSize();
        return TQtPeer::Input(watched, event);
    }

    void RebuildMenuBar() override
    {
        QWidget* window = Widget();
        TMainMenu* menu = FForm->Menu();
        if (FMenuBar) {
            FMenuBar->hide();
            FMenuBar->deleteLater();
            FMenuBar = nullptr;
            FLayout->setMenuBar(nullptr);
        }
        if (!menu || !window) return;
        auto* bar = new QMenuBar(window);
        Backend().FillMenu(bar, menu->Items(), true);
        FLayout->setMenuBar(bar);
        FMenuBar = bar;
    }

private:
    static Qt::WindowFlags WindowFlags(const TCustomForm* form)
    {
        const bool dialog = form->BorderStyle() == bsDialog || form->BorderStyle() == bsToolWindow;
        return dialog ? Qt::Dialog : Qt::Window;
    }

    // Uses the size hint because a new bar has not been laid out yet, so its actual height would
    // mean nothing.
    int MenuHeight() const { return FMenuBar ? FMenuBar->sizeHint().height() : 0; }

    void ApplySize()
    {
        QWidget* window = Widget();
        if (!window || FForm->WindowState() != wsNormal) return;
        const QSize wanted(FForm->Width(), FForm->Height() + MenuHeight());
        if (wanted.width() > 0 && wanted.height() > 0 && window->size() != wanted)
            window->resize(wanted);
        if (FForm->Position() == poDesigned) window->move(FForm->Left(), FForm->Top());
    }

    void Place()
    {
        QWidget* window = Widget();
        if (FForm->Position() != poScreenCenter) return;
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }

    void ApplyVisible() override
    {
        QWidget* window = Widget();
        if (!window) return;
        if (!FForm->Visible()) {
            window->hide();
            return;
        }
        if (window->isVisible()) return;
        window->setWindowModality(FForm->Modal() ? Qt::ApplicationModal : Qt::NonModal);
        ApplySize();
        Place();
        switch (FForm->WindowState()) {
            case wsMaximized:
                // The form's size is the normal one, to restore to; it is also all the window
                // gets where no window manager maximises it (a bare X server).
                if (FForm->Width() > 0 && FForm->Height() > 0)
                    window->resize(FForm->Width(), FForm->Height() + MenuHeight());
                window->showMaximized();
                FillScreenWithoutWindowManager();
                break;
            case wsMinimized:
                window->showMinimized();
                break;
            default:
                window->show();
                break;
        }
        window->raise();
        window->activateWindow();
    }

    // Where no window manager maximises the window (a bare X server), it keeps its normal size
    // although it is in the maximised state; once a manager would have acted, give it the
    // screen's available area ourselves.
    void FillScreenWithoutWindowManager()
    {
        QPointer<QWidget> window = Widget();
        QTimer::singleShot(500, window, [window] {
            if (!window || !window->isVisible() || !(window->windowState() & Qt::WindowMaximized))
                return;
            QScreen* screen = window->screen();
            if (!screen) return;
            const QRect area = screen->availableGeometry();
            if (window->frameGeometry().width() < area.width() ||
                window->frameGeometry().height() < area.height())
                window->setGeometry(area);
        });
    }

    // A shown window follows the form's window state.
    void ApplyWindowState()
    {
        QWidget* window = Widget();
        if (!window->isVisible()) return;
        const Qt::WindowStates now = window->windowState();
        switch (FForm->WindowState()) {
            case wsMaximized:
                if (!(now & Qt::WindowMaximized)) window->showMaximized();
                break;
            case wsMinimized:
                if (!(now & Qt::WindowMinimized)) window->showMinimized();
                break;
            default:
                if (now & (Qt::WindowMaximized | Qt::WindowMinimized)) window->showNormal();
                break;
        }
    }

    // A person resized the window: the form's client size follows.
    void KeepClientSize()
    {
        QWidget* window = Widget();
        const int w = window->width();
        const int h = window->height() - MenuHeight();
        if (w > 0 && h > 0 && (w != FForm->Width() || h != FForm->Height())) {
            TCustomForm* form = FForm;
            // After Qt's resize has finished; the form is looked up again, it may have gone.
            TQtBackend* backend = &Backend();
            QTimer::singleShot(0, Context(), [backend, form, w, h] {
                if (backend->PeerOf(form)) form->SetBounds(form->Left(), form->Top(), w, h);
            });
        }
    }

    TCustomForm* FForm;
    TAlignHost* FHost;
    QVBoxLayout* FLayout = nullptr;
    // Becomes null by itself if the window deletes the bar, and MenuHeight then counts 0.
    QPointer<QMenuBar> FMenuBar;
};
}  // namespace

std::unique_ptr<TUIPeer> TQtBackend::MakeFormPeer(TCustomForm* form)
{
    return std::make_unique<TFormPeer>(*this, form);
}
