/*
 * Builds a QMessageBox from Win32 MB_ flags, runs it and turns the button pressed back into a
 * Win32 id. ButtonsOf and IconOf read separate bit fields of the same flags. ShowQtMessageBox
 * keeps the specs and the created buttons in two lists with the same order, so an index means the
 * same button in both.
 */
#include "platform/ui/qt/QtMessageBox.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <vector>

#include "platform/ui/qt/QtConvert.h"

namespace {
struct TButtonSpec {
    QMessageBox::StandardButton Button;
    int Id;
};

// The order in each list matters: the default button flag counts positions in it.
std::vector<TButtonSpec> ButtonsOf(UINT flags)
{
    switch (flags & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{QMessageBox::Abort, IDABORT},
                    {QMessageBox::Retry, IDRETRY},
                    {QMessageBox::Ignore, IDIGNORE}};
        case MB_YESNOCANCEL:
            return {{QMessageBox::Yes, IDYES},
                    {QMessageBox::No, IDNO},
                    {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNO:
            return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        case MB_RETRYCANCEL:
            return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        // MB_OK and types not listed above get a lone OK button.
        default:
            return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(UINT flags)
{
    switch (flags & MB_ICONMASK) {
        case MB_ICONERROR:
            return QMessageBox::Critical;
        case MB_ICONQUESTION:
            return QMessageBox::Question;
        case MB_ICONWARNING:
            return QMessageBox::Warning;
        case MB_ICONINFORMATION:
            return QMessageBox::Information;
        default:
            return QMessageBox::NoIcon;
    }
}
}  // namespace

int ShowQtMessageBox(QWidget* parent, const AnsiString& text, const AnsiString& caption, UINT flags)
{
    QMessageBox box(IconOf(flags), ToQString(caption), ToQString(text), QMessageBox::NoButton,
                    parent);
    const std::vector<TButtonSpec> specs = ButtonsOf(flags);
    std::vector<QAbstractButton*> buttons;
    for (const TButtonSpec& choice : specs) buttons.push_back(box.addButton(choice.Button));
    // The field counts in steps of 0x100: MB_DEFBUTTON2 is 0x100 and gives index 1, which is No in
    // a MB_YESNO box.
    const size_t defaultIndex = (flags & MB_DEFMASK) >> 8;
    // An index past the last button, such as 2 with MB_OKCANCEL, sets no default here and leaves
    // the choice to Qt.
    if (defaultIndex < buttons.size())
        box.setDefaultButton(static_cast<QPushButton*>(buttons[defaultIndex]));
    // Escape answers Cancel where there is one, and the only button of a one-button box.
    for (size_t i = 0; i < specs.size(); ++i)
        if (specs[i].Id == IDCANCEL || specs.size() == 1) box.setEscapeButton(buttons[i]);
    // This runs an event loop of its own, so other events are still handled before the call
    // returns.
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (size_t i = 0; i < buttons.size(); ++i)
        if (buttons[i] == clicked) return specs[i].Id;
    // Closed without a button: the answer a Cancel would give (OK for a one-button box).
    return specs.size() == 1 ? specs[0].Id : IDCANCEL;
}
