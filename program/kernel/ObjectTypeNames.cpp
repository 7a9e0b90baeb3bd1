/*
 * Turns an object type number into a name, using the list of the system the number came from.
 * ObjectTypeNameIn and ObjectTypeCount both pick their list through ListOf, so the name and the
 * count come from the same array. The arrays are constant and the names are string literals, so a
 * returned pointer stays valid and must not be freed.
 */
#include "program/kernel/ObjectTypeNames.h"

const char* const UnknownObjectType = "<Unknown type>";

// The position is the type number, so unnamed numbers need their nullptr to keep later names in
// place.
const char* const ObjectTypeNamesNT4[] = {
    nullptr,     nullptr,  "ObjDirectory", "SymbolicLink",  "Token",    // 0-4
    "Process",   "Thread", "Event",        nullptr,         "Mutex",    // 5-9
    "Semaphore", "Timer",  nullptr,        "WindowStation", "Desktop",  // 10-14
    "Section",   "Key",    "Port",         "Adapter",       nullptr,    // 15-19
    "Device",    "Driver", "IoCompletion", "File",                      // 20-23
};
// Computed here because sizeof needs the complete array; the header declares it without a length.
const int ObjectTypeNamesNT4Count = sizeof(ObjectTypeNamesNT4) / sizeof(ObjectTypeNamesNT4[0]);

// The numbers differ from NT 4.0's: Event moves from 7 to 8 and File from 23 to 26. Read with the
// wrong list, a type gets another name or none.
const char* const ObjectTypeNamesW2K[] = {
    nullptr,         nullptr,   "ObjDirectory", "SymbolicLink", "Token",  // 0-4
    "Process",       "Thread",  nullptr,        "Event",        nullptr,  // 5-9
    "Mutex",         nullptr,   "Semaphore",    "Timer",        nullptr,  // 10-14
    "WindowStation", "Desktop", "Section",      "Key",          "Port",   // 15-19
    "WaitablePort",  nullptr,   nullptr,        nullptr,        nullptr,  // 20-24
    "IoCompletion",  "File",                                              // 25-26
};
const int ObjectTypeNamesW2KCount = sizeof(ObjectTypeNamesW2K) / sizeof(ObjectTypeNamesW2K[0]);

// What a descriptor refers to; the anonymous kinds each have their own name, so that an
// unnamed descriptor still says what it is.
const char* const ObjectTypeNamesLinux[] = {
    nullptr,         // LINUX_OBJECT_TYPE_UNKNOWN
    "File",          // LINUX_OBJECT_TYPE_FILE
    "Directory",     // LINUX_OBJECT_TYPE_DIRECTORY
    "CharDevice",    // LINUX_OBJECT_TYPE_CHAR_DEVICE
    "BlockDevice",   // LINUX_OBJECT_TYPE_BLOCK_DEVICE
    "Pipe",          // LINUX_OBJECT_TYPE_PIPE
    "Socket",        // LINUX_OBJECT_TYPE_SOCKET
    "SymbolicLink",  // LINUX_OBJECT_TYPE_SYMLINK
    "EventFd",       // LINUX_OBJECT_TYPE_EVENTFD
    "EventPoll",     // LINUX_OBJECT_TYPE_EPOLL
    "TimerFd",       // LINUX_OBJECT_TYPE_TIMERFD
    "SignalFd",      // LINUX_OBJECT_TYPE_SIGNALFD
    "Inotify",       // LINUX_OBJECT_TYPE_INOTIFY
    "Fanotify",      // LINUX_OBJECT_TYPE_FANOTIFY
    "PidFd",         // LINUX_OBJECT_TYPE_PIDFD
    "UserFaultFd",   // LINUX_OBJECT_TYPE_USERFAULTFD
    "IoUring",       // LINUX_OBJECT_TYPE_IO_URING
    "PerfEvent",     // LINUX_OBJECT_TYPE_PERF_EVENT
    "Bpf",           // LINUX_OBJECT_TYPE_BPF
    "AnonInode",     // LINUX_OBJECT_TYPE_ANON_OTHER
};
const int ObjectTypeNamesLinuxCount =
    sizeof(ObjectTypeNamesLinux) / sizeof(ObjectTypeNamesLinux[0]);
// Checks the number of names, not their order: two swapped lines would still compile.
static_assert(sizeof(ObjectTypeNamesLinux) / sizeof(ObjectTypeNamesLinux[0]) ==
                  LINUX_OBJECT_TYPE_COUNT,
              "one name per Linux object type number");

namespace {

// Keeps the length beside the pointer, since an array reached through a pointer no longer knows
// its size.
struct TTypeList {
    const char* const* Names;
    int Count;
};

TTypeList ListOf(TSystemTables tables)
{
    switch (tables) {
        case TSystemTables::NT4:
            return {ObjectTypeNamesNT4, ObjectTypeNamesNT4Count};
        case TSystemTables::W2K:
            return {ObjectTypeNamesW2K, ObjectTypeNamesW2KCount};
        case TSystemTables::Linux:
            return {ObjectTypeNamesLinux, ObjectTypeNamesLinuxCount};
    }
    // Reached just for a value outside the enumerators. Leaving the switch without a default lets
    // a compiler warn when a new system has no case.
    return {ObjectTypeNamesNT4, ObjectTypeNamesNT4Count};
}

}  // namespace

const char* ObjectTypeNameIn(TSystemTables tables, unsigned number)
{
    const TTypeList list = ListOf(tables);
    // The range test comes first, so the null test cannot read past the list. For Windows 2000, 27
    // fails the first test and 23 the second; both give UnknownObjectType.
    if (number >= unsigned(list.Count) || !list.Names[number]) return UnknownObjectType;
    return list.Names[number];
}

int ObjectTypeCount(TSystemTables tables)
{
    return ListOf(tables).Count;
}
