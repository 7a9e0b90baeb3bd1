// The program entry of the NT flavour: the program drawn with the common controls.
#include "platform/ui/win32/Win32Backend.h"
#include "program/app/Startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // The question of the start-up needs a backend to show it; nothing else is made before it.
    TWin32Backend backend(instance);
    return RunProgram();
}
