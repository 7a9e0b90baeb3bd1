// Labels, edit boxes, memos, buttons, check boxes, panels, docks, the status bar, the splitter
// and plain window controls.
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/SplitterDrag.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/Toolbar97.h"
#include "platform/ui/qt/QtConvert.h"
#include "platform/ui/qt/QtKeys.h"
#include "platform/ui/qt/QtPeer.h"

namespace {
// Connects each standard control to a Qt widget and keeps the two in step, with the control as the
// source of truth. SyncAll pushes the control's state into the widget and Changed pushes the part
// that a change names, both ending in the TQtPeer version for what the peers share. In the other
// direction, Qt signals and the events given to Input end in calls on the control, whose resulting
// change notices redraw the widget. The pushing code must therefore not set off the signals that
// stand for user input. MakeStandardPeer at the end chooses the peer class from the control's
// type.
TMouseButton ButtonOf(Qt::MouseButton b)
{
    return b == Qt::RightButton ? mbRight : b == Qt::MiddleButton ? mbMiddle : mbLeft;
}

// A window control with children (panels, docks, plain containers): an align host.
class THostPeer : public TQtPeer {
public:
    // SyncPanel casts Widget() to TAlignHost without a check, so this peer must go on creating
    // exactly that widget.
    THostPeer(TQtBackend& backend, TWinControl* control)
        : TQtPeer(backend, control, new TAlignHost(backend, control))
    {
    }
    QWidget* ClientHost() const override { return Widget(); }

    // For a panel, shrinks the base rectangle on all four sides by the border width plus one bevel
    // width for each bevel that is not bvNone. With BorderWidth 2, BevelWidth 1 and only an outer
    // bevel the inset is 3, so (0, 0, 100, 50) becomes (3, 3, 97, 47). Controls that are not
    // panels keep the base rectangle.
    TRect ClientRect() const override
    {
        TRect r = TQtPeer::ClientRect();
        if (auto* panel = dynamic_cast<TPanel*>(Control())) {
            int inset = panel->BorderWidth();
            if (panel->BevelOuter() != bvNone) inset += panel->BevelWidth();
            if (panel->BevelInner() != bvNone) inset += panel->BevelWidth();
            r = TRect(r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset);
        }
        return r;
    }

    void SyncAll() override
    {
        SyncPanel();
        TQtPeer::SyncAll();
    }

    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Text || what == TUIChange::Options) {
            SyncPanel();
            // Options cover the border and bevel widths that ClientRect subtracts, so the
            // children's area may have changed and they are laid out again. A new caption moves no
            // child and skips this. The cast holds because the constructor accepts only a
            // TWinControl.
            if (what == TUIChange::Options)
                Backend().LayoutChildren(static_cast<TWinControl*>(Control()));
        }
        TQtPeer::Changed(what, detail);
    }

    // A click on empty panel space reaches the control (its popup menu on the right button).
    bool Input(QObject* watched, QEvent* event) override
    {
        // Only a press on the host's own widget counts as a click on the panel; events of other
        // watched objects go to the base class.
        if (watched == Widget() && event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            TControl* c = Control();
            const QPoint p = me->position().toPoint();
            const TShiftState shift = ShiftStateOf(me->modifiers(), me->buttons());
            const TMouseButton button = ButtonOf(me->button());
            // The lambda holds copies of the control, button, shift state and position, so it
            // needs neither the peer nor the Qt event while the handler runs.
            Application->RunGuarded(c, [=] { c->MouseClick(button, shift, p.x(), p.y()); });
            return true;
        }
        return TQtPeer::Input(watched, event);
    }

protected:
    void ApplyColor() override
    {
        QWidget* w = Widget();
        // With the button face colour or the parent's colour nothing is filled, and what lies
        // behind the widget shows through. Any other colour needs both the Window role and
        // autoFillBackground, since Qt does not fill a child widget from its palette otherwise.
        if (Control()->Color() == clBtnFace || Control()->ParentColor()) {
            w->setAutoFillBackground(false);
            return;
        }
        QPalette palette = w->palette();
        palette.setColor(QPalette::Window, ToQColor(Control()->Color(), palette));
        w->setPalette(palette);
        w->setAutoFillBackground(true);
    }

private:
    // Does nothing for docks and plain containers, which have no caption or bevel to show. The
    // outer bevel is passed to the host as a number: 1 for raised, 2 for lowered, 0 for the rest.
    void SyncPanel()
    {
        auto* host = static_cast<TAlignHost*>(Widget());
        auto* panel = dynamic_cast<TPanel*>(Control());
        if (!host || !panel) return;
        host->SetCaption(ToQString(panel->Caption()));
        host->SetBevel(panel->BevelOuter() == bvRaised    ? 1
                       : panel->BevelOuter() == bvLowered ? 2
                                                          : 0);
    }
};

// Shows a caption in a QLabel. The text goes through StripHotkey first, because a QLabel without a
// buddy has no mnemonics and would draw the marker character as it stands.
class TLabelPeer : public TQtPeer {
public:
    TLabelPeer(TQtBackend& backend, TLabel* label)
        : TQtPeer(backend, label, new QLabel), FLabel(label)
    {
    }
    void SyncAll() override
    {
        SyncText();
        TQtPeer::SyncAll();
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Text || what == TUIChange::Options) SyncText();
        TQtPeer::Changed(what, detail);
    }

private:
    void SyncText()
    {
        auto* label = static_cast<QLabel*>(Widget());
        if (!label) return;
        label->setText(ToQString(StripHotkey(FLabel->Caption())));
        label->setAlignment(ToQtAlignment(FLabel->Alignment()));
    }
    TLabel* FLabel;
};

// Read-only edits still let a person select and copy; typing into an editable one sets the
// control's text.
class TEditPeer : public TQtPeer {
public:
    TEditPeer(TQtBackend& backend, TEdit* edit) : TQtPeer(backend, edit, new QLineEdit), FEdit(edit)
    {
        auto* line = static_cast<QLineEdit*>(Widget());
        // textEdited fires for the user's edits only, not for setText, so text written by SyncText
        // does not come back here as if it had been typed.
        QObject::connect(line, &QLineEdit::textEdited, Context(), [this](const QString& text) {
            TEdit* e = FEdit;
            const AnsiString value = FromQString(text);
            Application->RunGuarded(e, [e, value] { e->SetText(value); });
        });
    }
    void SyncAll() override
    {
        SyncText();
        SyncOptions();
        TQtPeer::SyncAll();
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Text)
            SyncText();
        else if (what == TUIChange::Options)
            SyncOptions();
        else if (what == TUIChange::Selection)
            SyncSelection();
        TQtPeer::Changed(what, detail);
    }
    bool Input(QObject* watched, QEvent* event) override
    {
        // Reports the focus to the control but does not consume the event: the code falls through
        // to return false, and the line edit still does its own focus work.
        if (event->type() == QEvent::FocusIn) {
            TEdit* e = FEdit;
            Application->RunGuarded(e, [e] { e->Enter(); });
        }
        // The control's key handling comes first; RouteKey's answer decides whether the event
        // counts as handled.
        if (event->type() == QEvent::KeyPress)
            return Backend().RouteKey(FEdit, *static_cast<QKeyEvent*>(event), false);
        return false;
    }

protected:
    void ApplyColor() override
    {
        QWidget* w = Widget();
        QPalette palette = w->palette();
        // The colour is converted against the palette of a fresh widget, not the line edit's own,
        // whose Base entry an earlier call may already have replaced.
        palette.setColor(QPalette::Base, ToQColor(FEdit->Color(), QWidget().palette()));
        w->setPalette(palette);
    }

private:
    void SyncText()
    {
        auto* line = static_cast<QLineEdit*>(Widget());
        const QString text = ToQString(FEdit->Text());
        // Text that is already shown is not set again, because setText moves the cursor to the end
        // and clears the undo history. This matters when the user's own typing returns as a Text
        // change.
        if (line && line->text() != text) line->setText(text);
        // Comes after the text, since setText drops the selection and the positions refer to the
        // new text.
        SyncSelection();
    }
    void SyncOptions()
    {
        auto* line = static_cast<QLineEdit*>(Widget());
        if (!line) return;
        line->setReadOnly(FEdit->ReadOnly());
        // A MaxLength of 0 or less means no limit of the control's own; 32767 is the default of
        // QLineEdit and lifts a smaller limit set earlier.
        line->setMaxLength(FEdit->MaxLength() > 0 ? FEdit->MaxLength() : 32767);
    }
    void SyncSelection()
    {
        auto* line = static_cast<QLineEdit*>(Widget());
        if (!line) return;
        // SelStart 2 with SelLength 3 selects the characters at 2, 3 and 4. With no length the
        // cursor is placed at SelStart, which also removes a selection left from before.
        if (FEdit->SelLength() > 0)
            line->setSelection(FEdit->SelStart(), FEdit->SelLength());
        else
            line->setCursorPosition(FEdit->SelStart());
    }
    TEdit* FEdit;
};

// Shows the control's lines in a plain text edit. Text and Items changes take the same path, as
// both mean that the lines differ, and SyncText then replaces the whole document.
class TMemoPeer : public TQtPeer {
public:
    TMemoPeer(TQtBackend& backend, TMemo* memo)
        : TQtPeer(backend, memo, new QPlainTextEdit), FMemo(memo)
    {
    }
    void SyncAll() override
    {
        SyncText();
        SyncOptions();
        TQtPeer::SyncAll();
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Text || what == TUIChange::Items)
            SyncText();
        else if (what == TUIChange::Options)
            SyncOptions();
        TQtPeer::Changed(what, detail);
    }
    bool Input(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return Backend().RouteKey(FMemo, *static_cast<QKeyEvent*>(event), false);
        return false;
    }

private:
    void SyncText()
    {
        auto* edit = static_cast<QPlainTextEdit*>(Widget());
        if (!edit) return;
        QStringList lines;
        for (int i = 0; i < FMemo->Lines().Count(); ++i) lines << ToQString(FMemo->Lines()[i]);
        // The newline goes between lines, not after the last: "a" and "b" give "a\nb", and no
        // lines give an empty text. setPlainText also resets the cursor and the undo history.
        edit->setPlainText(lines.join('\n'));
    }
    void SyncOptions()
    {
        auto* edit = static_cast<QPlainTextEdit*>(Widget());
        if (!edit) return;
        edit->setReadOnly(FMemo->ReadOnly());
        edit->setLineWrapMode(FMemo->WordWrap() ? QPlainTextEdit::WidgetWidth
                                                : QPlainTextEdit::NoWrap);
    }
    TMemo* FMemo;
};

// Shows a push button whose clicks, by mouse or by keyboard, arrive through Qt's clicked signal
// and run the control's Click.
class TButtonPeer : public TQtPeer {
public:
    TButtonPeer(TQtBackend& backend, TButton* button)
        : TQtPeer(backend, button, new QPushButton), FButton(button)
    {
        auto* push = static_cast<QPushButton*>(Widget());
        // In a dialog Qt otherwise lets a focused push button act as the default one. With this
        // off, the control's Default property alone decides, through Sync.
        push->setAutoDefault(false);
        QObject::connect(push, &QPushButton::clicked, Context(), [this] {
            TButton* b = FButton;
            Application->RunGuarded(b, [b] { b->Click(); });
        });
    }
    void SyncAll() override
    {
        Sync();
        TQtPeer::SyncAll();
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Text || what == TUIChange::Options) Sync();
        TQtPeer::Changed(what, detail);
    }
    bool Input(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return Backend().RouteKey(FButton, *static_cast<QKeyEvent*>(event), false);
        return false;
    }

private:
    void Sync()
    {
        auto* push = static_cast<QPushButton*>(Widget());
        if (!push) return;
        // The caption is passed whole, unlike a label's, because QPushButton turns an ampersand
        // into a mnemonic itself.
        push->setText(ToQString(FButton->Caption()));
        push->setDefault(FButton->Default());
    }
    TButton* FButton;
};

// Qt would toggle the box itself; the click goes to the control, which sets the state that
// is then drawn.
class TCheckBoxPeer : public TQtPeer {
public:
    TCheckBoxPeer(TQtBackend& backend, TCheckBox* box)
        : TQtPeer(backend, box, new QCheckBox), FBox(box)
    {
        auto* check = static_cast<QCheckBox*>(Widget());
        QObject::connect(check, &QCheckBox::clicked, Context(), [this] {
            // When clicked fires, Qt has already changed the box. For an unchecked control the box
            // now shows a tick; this takes it back before the control is asked, so a click that
            // the control does not act on leaves the picture right. If the state does change, the
            // Checked notice draws it. Setting the state from code does not emit clicked, so there
            // is no loop.
            SyncState();
            TCheckBox* b = FBox;
            b->ClickByUser();
        });
    }
    void SyncAll() override
    {
        Sync();
        TQtPeer::SyncAll();
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Text || what == TUIChange::Options)
            Sync();
        else if (what == TUIChange::Checked)
            SyncState();
        TQtPeer::Changed(what, detail);
    }
    bool Input(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            return Backend().RouteKey(FBox, *static_cast<QKeyEvent*>(event), false);
        return false;
    }

private:
    void Sync()
    {
        auto* check = static_cast<QCheckBox*>(Widget());
        if (!check) return;
        check->setText(ToQString(FBox->Caption()));
        // taLeftJustify puts the text to the left of the box, which QCheckBox does in a
        // right-to-left layout.
        check->setLayoutDirection(FBox->Alignment() == taLeftJustify ? Qt::RightToLeft
                                                                     : Qt::LeftToRight);
        SyncState();
    }
    void SyncState()
    {
        auto* check = static_cast<QCheckBox*>(Widget());
        if (!check) return;
        // The third state is allowed only while the control is grayed. It has to be reset each
        // time, because setCheckState turns tristate on for PartiallyChecked but does not turn it
        // off for the other two states.
        check->setTristate(FBox->State() == cbGrayed);
        check->setCheckState(FBox->State() == cbChecked  ? Qt::Checked
                             : FBox->State() == cbGrayed ? Qt::PartiallyChecked
                                                         : Qt::Unchecked);
    }
    TCheckBox* FBox;
};

// Shows either one simple text or a row of panels. Sync does not update labels in place: it drops
// the old ones and builds the row again from the control.
class TStatusBarPeer : public TQtPeer {
public:
    TStatusBarPeer(TQtBackend& backend, TStatusBar* bar)
        : TQtPeer(backend, bar, new QStatusBar), FBar(bar)
    {
        static_cast<QStatusBar*>(Widget())->setSizeGripEnabled(false);
    }
    void SyncAll() override
    {
        Sync();
        TQtPeer::SyncAll();
    }
    void Changed(TUIChange what, const TUIChangeDetail& detail) override
    {
        if (what == TUIChange::Text || what == TUIChange::Items || what == TUIChange::Options)
            Sync();
        TQtPeer::Changed(what, detail);
    }

private:
    void Sync()
    {
        auto* bar = static_cast<QStatusBar*>(Widget());
        if (!bar) return;
        for (QLabel* label : FPanels) {
            // removeWidget only takes the label out of the bar and hides it, so it must be deleted
            // here as well.
            bar->removeWidget(label);
            delete label;
        }
        FPanels.clear();
        if (FBar->SimplePanel()) {
            bar->showMessage(ToQString(FBar->SimpleText()));
            // In simple mode the labels are already gone and FPanels stays empty; the next Sync
            // with SimplePanel off makes them anew.
            return;
        }
        // Qt hides widgets added with addWidget while a message is showing, so the simple text
        // must go before the panels can be seen.
        bar->clearMessage();
        for (int i = 0; i < FBar->PanelCount(); ++i) {
            const TStatusPanel& panel = FBar->Panels(i);
            auto* label = new QLabel(ToQString(panel.Text));
            label->setFrameShape(QFrame::StyledPanel);
            label->setFixedWidth(panel.Width);
            label->setAlignment(ToQtAlignment(panel.Alignment));
            bar->addWidget(label);
            FPanels.push_back(label);
        }
    }
    TStatusBar* FBar;
    // The labels now in the bar, in panel order. addWidget makes the bar their parent, so those
    // still listed when the bar is destroyed go with it.
    std::vector<QLabel*> FPanels;
};

// Dragging the splitter resizes the control it is aligned against, in the control's own
// bounds; the layout then follows.
class TSplitterPeer : public TQtPeer {
public:
    TSplitterPeer(TQtBackend& backend, TSplitter* splitter)
        : TQtPeer(backend, splitter, new QWidget), FSplitter(splitter)
    {
    }
    void SyncAll() override
    {
        // A splitter aligned to the top or bottom is dragged up and down, hence the vertical split
        // cursor; the others move sideways.
        const bool vertical = FSplitter->Align() == alTop || FSplitter->Align() == alBottom;
        Widget()->setCursor(vertical ? Qt::SplitVCursor : Qt::SplitHCursor);
        TQtPeer::SyncAll();
    }
    // Runs a drag in three steps: a left press starts it, moves with the left button held advance
    // it, and a release ends it. Other events, and presses of other buttons, are left unhandled.
    bool Input(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
            type != QEvent::MouseButtonRelease)
            return false;
        auto* me = static_cast<QMouseEvent*>(event);
        switch (type) {
            case QEvent::MouseButtonPress:
                if (me->button() != Qt::LeftButton) return false;
                // Screen coordinates are needed because the splitter moves during the drag. If it
                // followed a pointer moving 10 pixels, the position inside the widget would stay
                // the same and the movement would be lost.
                FDrag.Start(Backend(), FSplitter, ScreenPoint(*me));
                return true;
            case QEvent::MouseMove:
                // For a move event button() names no button, so the held ones are read from
                // buttons(). This also stops the resizing if the left button is up although no
                // release arrived here.
                if (FDrag.Dragging() && (me->buttons() & Qt::LeftButton)) {
                    // Resizing runs the neighbour's handlers, whose exceptions must not
                    // reach Qt's event loop.
                    const TPoint at = ScreenPoint(*me);
                    Application->RunGuarded(FSplitter, [this, at] { FDrag.MoveTo(at); });
                }
                return true;
            case QEvent::MouseButtonRelease:
                FDrag.End();
                return true;
            default:
                return false;
        }
    }

private:
    static TPoint ScreenPoint(const QMouseEvent& event)
    {
        const QPoint p = event.globalPosition().toPoint();
        return TPoint(p.x(), p.y());
    }

    TSplitter* FSplitter;
    TSplitterDrag FDrag;
};
}  // namespace

std::unique_ptr<TUIPeer> TQtBackend::MakeStandardPeer(TControl* control)
{
    // TPanel has no entry of its own: it is served by THostPeer, which looks for it with
    // dynamic_cast. Keep TWinControl last, since a broad type placed before a narrower one could
    // take that one's controls.
    std::unique_ptr<TUIPeer> peer = MakePeerOfKind(
        *this, control, TPeerKind<TLabel, TLabelPeer>(), TPeerKind<TEdit, TEditPeer>(),
        TPeerKind<TMemo, TMemoPeer>(), TPeerKind<TButton, TButtonPeer>(),
        TPeerKind<TCheckBox, TCheckBoxPeer>(), TPeerKind<TStatusBar, TStatusBarPeer>(),
        TPeerKind<TSplitter, TSplitterPeer>(), TPeerKind<TWinControl, THostPeer>());
    // Any other control: an empty widget that keeps its place.
    return peer ? std::move(peer) : std::make_unique<TQtPeer>(*this, control, new QWidget);
}
