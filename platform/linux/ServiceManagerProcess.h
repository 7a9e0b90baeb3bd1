// The processes behind our services: a service's image runs as the helper of the device of the
// service's name, in its own session; a start waits until the helper's device accepts clients,
// a stop ends the helper and waits for its end.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/Win32.h"

namespace vlinux {

// The helper process of a running service: its pid and its start time, which tells it apart
// from a later process that got the same pid.
struct RunningState {
    pid_t Pid = 0;
    unsigned long long StartTime = 0;
};

// How long a start waits for the helper's device, and a stop for the helper's end.
constexpr int kServiceStartTimeoutMs = 10000;
constexpr int kServiceStopTimeoutMs = 10000;

// The start time of a live (not yet exited) process from /proc/PID/stat; false when it has gone.
bool ProcessStartTime(pid_t pid, unsigned long long& startTime);

// Collects the exit status of a helper that has ended when it is our own child; nothing
// otherwise (its zombie holds the pid, so no other process can be reaped by it).
void ReapIfChild(pid_t pid);

// Whether the process of a recorded state still runs (the same process, not a later one).
bool IsRunning(const RunningState& state);

// Runs imagePath as the helper of the device name with the start's arguments (it is sent SIGTERM
// when the calling thread ends, so a viewer that dies takes its helper along); true once the
// device accepts clients, false with the last error when the image could not be run, ended
// early (ERROR_SERVICE_SPECIFIC_ERROR) or took too long (ERROR_SERVICE_REQUEST_TIMEOUT).
bool LaunchHelper(const std::string& name, const std::string& imagePath, DWORD argumentCount,
                  LPCSTR* arguments, RunningState& state);

// Why the last LaunchHelper on this thread failed, in a few words ("another helper serves
// /run/vantorel/devices/Kvo"); empty after a start that worked.
const std::string& LastHelperStartFailure();

// Ends the helper: SIGTERM, then SIGKILL when it does not end in time. Its device goes with it.
void StopHelper(const std::string& name, const RunningState& state);

}  // namespace vlinux
