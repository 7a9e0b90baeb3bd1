#include "platform/ui/qt/QtApplication.h"

#include <QApplication>

#include "platform/ui/qt/QtBackend.h"

TQtApplication::TQtApplication(int& argc, char** argv)
    : FQt(std::make_unique<QApplication>(argc, argv)), FBackend(std::make_unique<TQtBackend>())
{
}

// The backend goes before Qt's application object, which its widgets need.
TQtApplication::~TQtApplication()
{
    FBackend.reset();
    FQt.reset();
}
