// Long work in the layers below the window classes (taking a snapshot, reading a kernel table)
// runs inside a TBusyScope, so that a person sees that the program is busy. The application
// installs how that shows (its hourglass); with nothing installed, as in the snapshot command,
// a scope does nothing.
#pragma once

struct TBusyHook {
    void (*Enter)() = nullptr;  // a busy scope starts
    void (*Leave)() = nullptr;  // the scope that Enter began ends (also when an exception leaves)
};

// Installs the hook that every later scope calls, and returns the one it replaces. An empty hook
// uninstalls.
TBusyHook InstallBusyHook(TBusyHook hook);

class TBusyScope {
public:
    TBusyScope();
    ~TBusyScope();
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    // The Leave of the hook that this scope entered: a hook replaced meanwhile still hears its
    // own end.
    void (*FLeave)() = nullptr;
};
