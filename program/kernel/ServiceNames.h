// The names of the system services by service number, one list per system: Windows NT 4.0's
// (211 services) and Windows 2000's (248); Linux's come from LinuxServiceNames.
#pragma once

#include "platform/Win32.h"
#include "program/kernel/SystemTables.h"

extern const char* const ServiceNamesNT4[];
extern const int ServiceNamesNT4Count;  // 211
extern const char* const ServiceNamesW2K[];
extern const int ServiceNamesW2KCount;  // 248

// "<Unknown>": the name of a number that the chosen list does not hold.
extern const char* const UnknownServiceName;

// The name of service number in the given system's list, or UnknownServiceName.
const char* ServiceNameIn(TSystemTables tables, DWORD number);
