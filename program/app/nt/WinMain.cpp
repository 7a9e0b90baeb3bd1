// The program entry of the NT flavour: the debug privilege (or the user's consent to go on
// without it), the application object and the main window, drawn with the common controls.
#include "platform/ui/win32/Win32Backend.h"
#include "program/app/MainWindow.h"
#include "program/app/Startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // The question of the start-up needs a backend to show it; nothing else is made before it.
    TWin32Backend backend(instance);
    if (!ConfirmStartup()) return 0;
    try {
        Application->Initialize();
        Application->SetTitle("NT Vantorel");
        TfrmMainWindow* mainWindow = nullptr;
        Application->CreateForm(mainWindow);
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
