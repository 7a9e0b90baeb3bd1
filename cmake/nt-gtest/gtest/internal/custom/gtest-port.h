// GoogleTest's own hook for a port, as the NT flavour builds it: the -win32 thread model's C++
// library has no std::mutex or std::condition_variable, which GoogleTest's Notification (a
// start signal for the threads of its own tests) is made of. This one waits on a flag instead.
#pragma once

#define GTEST_HAS_NOTIFICATION_ 1

extern "C" __declspec(dllimport) void __stdcall Sleep(unsigned long milliseconds);

namespace testing {
namespace internal {

class Notification {
public:
    Notification() = default;
    Notification(const Notification&) = delete;
    Notification& operator=(const Notification&) = delete;

    void Notify() { __atomic_store_n(&notified_, true, __ATOMIC_RELEASE); }
    void WaitForNotification()
    {
        while (!__atomic_load_n(&notified_, __ATOMIC_ACQUIRE)) Sleep(1);
    }

private:
    bool notified_ = false;
};

}  // namespace internal
}  // namespace testing
