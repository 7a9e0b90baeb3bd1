// NT: the driver ships beside the program.
#include "program/kernel/DriverControl.h"

AnsiString InstalledDriverPath(const AnsiString& programFile)
{
    return DriverImagePath(programFile);
}
