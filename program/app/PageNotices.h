// What a page says about the rows it cannot show, as one row in angle brackets, the way the
// Environment tab shows its refusal. Each flavour's form is in linux/ or nt/.
#pragma once

#include "platform/rtl/SysUtils.h"

// The Used DLLs page's notice when this user cannot read every process (so only the processes
// it can read are counted); empty when there is nothing to say.
AnsiString UsedDLLsNotice();
