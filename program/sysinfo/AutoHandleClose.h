// Closes one Win32 handle when it goes out of scope, also while an exception passes.
#pragma once

#include "platform/Win32.h"

class TAutoHandleClose {
public:
    explicit TAutoHandleClose(HANDLE handle) : FHandle(handle) {}
    ~TAutoHandleClose()
    {
        if (FHandle != nullptr) CloseHandle(FHandle);
        FHandle = nullptr;
    }
    TAutoHandleClose(const TAutoHandleClose&) = delete;
    TAutoHandleClose& operator=(const TAutoHandleClose&) = delete;

    HANDLE Handle() const { return FHandle; }

private:
    HANDLE FHandle;
};
