#include "platform/rtl/BusyScope.h"

namespace {
TBusyHook Installed;
}  // namespace

TBusyHook InstallBusyHook(TBusyHook hook)
{
    const TBusyHook previous = Installed;
    Installed = hook;
    return previous;
}

TBusyScope::TBusyScope()
{
    if (!Installed.Enter) return;
    Installed.Enter();
    FLeave = Installed.Leave;
}

TBusyScope::~TBusyScope()
{
    if (FLeave) FLeave();
}
