// NT: without the driver the window runs on silently, and the driver starts with the program
// or not at all.
#include "program/app/DriverNotice.h"
#include "program/kernel/DriverControl.h"

TDriverNotice MissingDriverNotice(DWORD installError)
{
    return TDriverNotice();
}

AnsiString StartHelperForUser(const AnsiString& imagePath, HANDLE& handle)
{
    return AnsiString();
}

// A kernel driver does not go while its device is open.
TDriverNotice LostDriverNotice(HANDLE)
{
    return TDriverNotice();
}
