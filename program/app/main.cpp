// The program entry: the debug privilege (or the user's consent to go on without it), the
// application object and the main window, drawn with Qt.
#include <QApplication>
#include <csignal>

#include "platform/ui/qt/QtBackend.h"
#include "program/app/MainWindow.h"
#include "program/app/Startup.h"

namespace {

// An interrupt or termination request closes the window like its close box, so that the
// window's destruction still stops and removes the helper driver.
volatile std::sig_atomic_t StopRequested = 0;

void RequestStop(int)
{
    StopRequested = 1;
}

void WatchForStopRequests(TCustomForm* mainWindow)
{
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    auto* watch = new TTimer(Application);
    watch->SetInterval(200);
    watch->SetOnTimer([mainWindow](TObject*) {
        if (StopRequested) mainWindow->Close();
    });
}

}  // namespace

int main(int argc, char** argv)
{
    // The question of the start-up needs a backend to show it; nothing else is made before it.
    QApplication qt(argc, argv);
    TQtBackend backend;
    if (!ConfirmStartup()) return 0;
    try {
        Application->Initialize();
        Application->SetTitle("NT Vantorel");
        TfrmMainWindow* mainWindow = nullptr;
        Application->CreateForm(mainWindow);
        WatchForStopRequests(mainWindow);
        Application->Run();
    } catch (const Exception& e) {
        Application->ShowException(e);
    } catch (const std::exception& e) {
        Application->ShowException(Exception(e.what()));
    } catch (...) {
        // Nothing more can be shown; the program still ends normally.
    }
    Application->DestroyComponents();
    return 0;
}
