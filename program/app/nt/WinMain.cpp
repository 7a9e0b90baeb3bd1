// The program entry of the NT flavour: the program drawn with the common controls.
#include "platform/Win32.h"
#include "platform/ui/win32/Win32Backend.h"
#include "program/app/Startup.h"

namespace {
const char MissingPsapi[] =
    "Vantorel needs psapi.dll, which this system lacks.\n\n"
    "Windows NT 4.0 does not install it: it is a redistributable file of the Platform SDK and of "
    "the Windows NT 4.0 resource kit. Copy psapi.dll into the system32 folder (or beside "
    "Vantorel.exe) and start Vantorel again.";
}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    // Every page of the viewer reads the system through psapi.dll.
    if (!PsapiAvailable()) {
        MessageBoxA(nullptr, MissingPsapi, "Vantorel", MB_OK | MB_ICONSTOP);
        return 1;
    }
    // The question of the start-up needs a backend to show it; nothing else is made before it.
    TWin32Backend backend(instance);
    return RunProgram();
}
