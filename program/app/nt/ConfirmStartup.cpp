// NT: without the debug privilege some processes cannot be read; the user chooses whether to go
// on (No, the default, ends the program).
#include "program/app/AppMessages.h"
#include "program/app/Startup.h"

bool ConfirmStartup()
{
    if (EnableDebugPrivilege()) return true;
    const int answer = ShowAppMessage(
        "Cannot enable 'SeDebug' privilege. Use User Manager to grant yourself 'Debug' right.\n"
        "Proceed with Vantorel (not recommended because some info will be inaccurate)?",
        MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    return answer == IDYES;
}
