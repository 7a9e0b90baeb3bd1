// The kill fails closed: each check before it that fails or cannot be made refuses it, with
// its message, and nothing is terminated.
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/SysUtils.h"
#include "program/sysinfo/CheckedKill.h"
#include "program/sysinfo/ThrowLastError.h"

namespace {

// A recorded system: what each step answers, and what the kill did with it.
struct TRecordedKill {
    // The cases fill these by position, so the order of the fields matters: {true, false, 0} sets
    // Opens, ReadsStartTime and ReadError and leaves the rest at their defaults.
    bool Opens = true;
    bool ReadsStartTime = true;
    DWORD ReadError = ERROR_ACCESS_DENIED;
    LONGLONG StartTime = 1000;
    bool Terminates = true;
    int Terminated = 0;
    int Opened = 0;
    int Closed = 0;
    DWORD Paused = 0;
};
// Global because the lambdas of RecordedSystem capture nothing and can reach the state only this
// way.
TRecordedKill Recorded;
// Any non-null value would do: it is compared with the handle being closed and not used to reach
// an object.
HANDLE const FakeHandle = reinterpret_cast<HANDLE>(0x4242);

const TKillSystem RecordedSystem = {
    [](DWORD, BOOL, DWORD) -> HANDLE {
        if (!Recorded.Opens) {
            SetLastError(ERROR_NO_SUCH_PROCESS);
            return nullptr;
        }
        // Counts only opens that succeeded, so that it can be compared with Closed.
        ++Recorded.Opened;
        return FakeHandle;
    },
    [](HANDLE, LONGLONG& time) {
        if (!Recorded.ReadsStartTime) {
            // A ReadError of 0 plays a read that fails without saying why; the kill is then
            // expected to report ERROR_ACCESS_DENIED.
            SetLastError(Recorded.ReadError);
            return false;
        }
        time = Recorded.StartTime;
        return true;
    },
    [](HANDLE, UINT) -> BOOL {
        if (!Recorded.Terminates) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        ++Recorded.Terminated;
        return TRUE;
    },
    [](HANDLE handle) -> BOOL {
        // Adds 1 only for the handle that was given out, so closing another one leaves Closed
        // short of Opened.
        Recorded.Closed += handle == FakeHandle;
        return TRUE;
    },
    [](DWORD milliseconds) { Recorded.Paused += milliseconds; },
};

// The whole text expected from ThrowLastError: for ERROR_ACCESS_DENIED, the leading line, a blank
// line, then "GetLastError returns: 5, " and the system's text.
AnsiString Message(const AnsiString& leading, DWORD code)
{
    return leading + "\n\nGetLastError returns: " + IntToStr(static_cast<int>(code)) + ", " +
           SystemErrorText(code);
}

}  // namespace

TEST(CheckedKill, EveryCheckThatFailsOrCannotBeMadeRefusesTheKill)
{
    const AnsiString cannotOpen = "Cannot open process, pid=77";
    struct Case {
        const char* what;
        TRecordedKill system;
        // Compared with the recorded StartTime of 1000, so 999 plays a pid that now belongs to
        // another process.
        LONGLONG snapshotTime;
        AnsiString message;  // empty: killed
    } cases[] = {
        {"killed", {}, 1000, ""},
        {"pid gone", {false}, 1000, Message(cannotOpen, ERROR_NO_SUCH_PROCESS)},
        {"start time unreadable", {true, false}, 1000, Message(cannotOpen, ERROR_ACCESS_DENIED)},
        {"start time unreadable, no error given",
         {true, false, 0},
         1000,
         Message(cannotOpen, ERROR_ACCESS_DENIED)},
        {"start time unreadable, process gone",
         {true, false, ERROR_NO_SUCH_PROCESS},
         1000,
         Message(cannotOpen, ERROR_NO_SUCH_PROCESS)},
        {"pid reused", {}, 999, Message(cannotOpen, ERROR_NO_SUCH_PROCESS)},
        {"termination refused",
         {true, true, 0, 1000, false},
         1000,
         Message("Cannot terminate process", ERROR_ACCESS_DENIED)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copying the case's system also sets the counters back to zero.
        Recorded = c.system;
        // Stays empty when nothing is thrown, which is what the killed case expects.
        AnsiString message;
        try {
            KillCheckedProcess(77, c.snapshotTime, RecordedSystem);
        } catch (const Exception& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.message);
        const bool killed = c.message.empty();
        EXPECT_EQ(Recorded.Terminated, killed ? 1 : 0);
        // The pause is added up, not slept. It is due only after a termination that worked, so a
        // refused one must leave 0.
        EXPECT_EQ(Recorded.Paused, killed ? 500u : 0u);
        // Holds for refusals too: a pid that is gone gives 0 and 0, a refused termination 1 and 1.
        EXPECT_EQ(Recorded.Closed, Recorded.Opened) << "the opened process is closed";
    }
}
