#include "program/app/Startup.h"

#include <exception>

#include "program/app/MainWindow.h"

int RunProgram(void (*afterMainWindow)(TCustomForm* mainWindow))
{
    if (!ConfirmStartup()) return 0;
    try {
        Application->Initialize();
        Application->SetTitle("NT Vantorel");
        TfrmMainWindow* mainWindow = nullptr;
        Application->CreateForm(mainWindow);
        if (afterMainWindow) afterMainWindow(mainWindow);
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
