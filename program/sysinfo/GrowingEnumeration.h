// Asks an enumeration again with a larger array while the system reports it full, so that a
// machine with more processes, modules or drivers than the first array holds is seen whole.
#pragma once

#include "platform/Win32.h"
#include "program/sysinfo/SafePtr.h"

// The first array holds FirstEnumerationCapacity entries (FirstProcessEnumerationCapacity for
// process ids, so that a machine busy with thousands of processes is enumerated once, not twice);
// no array holds more than MaxEnumerationCapacity (beyond it the enumeration is taken as it
// stands).
constexpr int FirstEnumerationCapacity = 1000;
constexpr int FirstProcessEnumerationCapacity = 1 << 15;
constexpr int MaxEnumerationCapacity = 1 << 22;

// enumerate(array, capacity, count) -> bool, with count the entries the system has (or the
// entries it wrote, when that is all it says). On success, entries is how many of array are
// valid (never more than its capacity).
template <class T, class Enumerate>
bool EnumerateGrowing(JTVSafePtr<T>& array, DWORD& entries, Enumerate enumerate,
                      int firstCapacity = FirstEnumerationCapacity)
{
    int capacity = firstCapacity;
    array.Reset(new T[capacity]());
    for (;;) {
        DWORD count = 0;
        if (!enumerate(array.Get(), capacity, count)) return false;
        const bool full = count >= static_cast<DWORD>(capacity);
        if (!full || capacity >= MaxEnumerationCapacity) {
            entries = full ? static_cast<DWORD>(capacity) : count;
            return true;
        }
        // Room for what the system reported and for a few that started meanwhile.
        DWORD wanted = count + count / 2 + 16;
        if (wanted > static_cast<DWORD>(MaxEnumerationCapacity)) wanted = MaxEnumerationCapacity;
        capacity = static_cast<int>(wanted);
        array.Reset(new T[capacity]());
    }
}
