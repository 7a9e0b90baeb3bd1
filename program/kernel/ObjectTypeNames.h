// The names of the object types that the handle table reports by number, one list
// per system: Windows NT 4.0's (numbers 0 to 23), Windows 2000's (0 to 26) and the Linux
// descriptor kinds (LINUX_OBJECT_TYPE_*).
#pragma once

#include "platform/Win32.h"
#include "program/kernel/SystemTables.h"

// "<Unknown type>": the name of every number that the chosen list does not name.
extern const char* const UnknownObjectType;

// Each list is indexed by the type number; a null entry is a number the system leaves unnamed.
extern const char* const ObjectTypeNamesNT4[];
extern const int ObjectTypeNamesNT4Count;  // 24
extern const char* const ObjectTypeNamesW2K[];
extern const int ObjectTypeNamesW2KCount;  // 27
extern const char* const ObjectTypeNamesLinux[];
extern const int ObjectTypeNamesLinuxCount;  // LINUX_OBJECT_TYPE_COUNT

// The name of type number in the given system's list, or UnknownObjectType.
const char* ObjectTypeNameIn(TSystemTables tables, unsigned number);

// How many type numbers the system's list has (named or not): 0 to the count less one.
int ObjectTypeCount(TSystemTables tables);
