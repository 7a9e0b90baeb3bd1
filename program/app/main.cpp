// The program entry of the Linux flavour: the program drawn with Qt, closed like its close box
// on an interrupt or termination request.
#include <csignal>

#include "platform/ui/qt/QtApplication.h"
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
    TQtApplication qt(argc, argv);
    return RunProgram(WatchForStopRequests);
}
