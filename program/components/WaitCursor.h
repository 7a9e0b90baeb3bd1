// A scoped hourglass shared by the whole program: nested scopes show the hourglass from the
// outermost start to the outermost end.
#pragma once

class TWaitCursor {
public:
    TWaitCursor();
    ~TWaitCursor();
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

    // The program-wide nesting count (for tests).
    static int NestingCount();

    // A scope's start and end as free functions: the hook through which the layers below the
    // window classes show the same hourglass.
    static void Enter();
    static void Leave();
};
