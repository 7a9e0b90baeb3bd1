// The helper that the kernel commands ask: the one that runs, or, where this user may start it
// (root), one started for this run as the viewer starts it and stopped again at the end.
#pragma once

#include "platform/Win32.h"
#include "platform/rtl/SysUtils.h"

class TSnapshotHelper {
public:
    // imagePath: the helper's file, for a start when none runs.
    explicit TSnapshotHelper(const AnsiString& imagePath);
    ~TSnapshotHelper();
    TSnapshotHelper(const TSnapshotHelper&) = delete;
    TSnapshotHelper& operator=(const TSnapshotHelper&) = delete;

    // The device, or INVALID_HANDLE_VALUE.
    HANDLE Device() const { return FDevice; }
    // Why there is no device, in a few words for the user; empty when there is one.
    const AnsiString& Problem() const { return FProblem; }

private:
    HANDLE FDevice = INVALID_HANDLE_VALUE;
    bool FStartedHere = false;
    AnsiString FProblem;
};
