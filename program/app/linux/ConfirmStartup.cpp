// Linux: there is no privilege to ask for at start-up. A user who cannot read every process
// still sees every process; the status line and each refused page say what is missing.
#include "program/app/Startup.h"

bool ConfirmStartup()
{
    return true;
}
