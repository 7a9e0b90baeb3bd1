#include "platform/ui/qt/QtApplication.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "platform/ui/qt/QtBackend.h"

namespace {

TQtApplication* Running = nullptr;

// Qt ends the program with exit() when its display goes away ("The X11 connection broke").
// That would run the destructors of the program's statics, the application's forms among them,
// after Qt has torn its own down while its application object, on the entry's stack, never
// goes: the forms' peers would reach into a Qt that is gone. The program ends here instead,
// with Qt's status; a helper it started is told by the system that its starter has ended and
// stops, and the next start replaces its service.
void EndWithoutTheDisplay()
{
    if (!Running) return;  // the entry returned: an ordinary end
    std::fputs("Vantorel: the display went away; closing\n", stderr);
    std::fflush(nullptr);
    std::_Exit(1);  // no exit handlers, no static destructors
}

}  // namespace

TQtApplication::TQtApplication(int& argc, char** argv)
    : FQt(std::make_unique<QApplication>(argc, argv)), FBackend(std::make_unique<TQtBackend>())
{
    static const bool registered = std::atexit(EndWithoutTheDisplay) == 0;
    (void)registered;
    Running = this;
}

// The backend goes before Qt's application object, which its widgets need.
TQtApplication::~TQtApplication()
{
    Running = nullptr;
    FBackend.reset();
    FQt.reset();
}
