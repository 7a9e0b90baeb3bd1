// The program entry: the debug privilege (or the user's consent to go on without it), the
// application object and the main window, drawn with Qt.
#include <QApplication>

#include "platform/ui/qt/QtBackend.h"
#include "program/app/MainWindow.h"
#include "program/app/Startup.h"

int main(int argc, char** argv)
{
    // The question of the start-up needs a backend to show it; nothing else is made before it.
    QApplication qt(argc, argv);
    TQtBackend backend;
    if (!ConfirmStartup())
        return 0;
    try {
        Application->Initialize();
        Application->SetTitle("NT Vantorel");
        TfrmMainWindow* mainWindow = nullptr;
        Application->CreateForm(mainWindow);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    }
    Application->DestroyComponents();
    return 0;
}
