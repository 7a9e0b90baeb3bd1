#include "program/app/Startup.h"

#include <exception>

#include "program/app/AppMessages.h"
#include "program/app/MainWindow.h"

bool ConfirmStartup()
{
    if (EnableDebugPrivilege()) return true;
    const int answer = ShowAppMessage(
        "Cannot enable 'SeDebug' privilege. Use User Manager to grant yourself 'Debug' right.\n"
        "Proceed with Vantorel (not recommended because some info will be inaccurate)?",
        MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    return answer == IDYES;
}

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
