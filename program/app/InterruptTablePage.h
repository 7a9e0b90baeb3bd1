// The IDT page: one row per gate of the interrupt table, read through the helper.
#pragma once

#include <vector>

#include "platform/Win32.h"
#include "program/app/TableRow.h"
#include "program/kernel/InterruptTable.h"
#include "program/kernel/KernelAccess.h"
#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/LocalPSAPI.h"

class TCustomListView;

// The row of one entry: caption "%02X" of the vector; name, handler, type, attributes, driver.
TTableRow IDTRow(const TIDTEntry& entry);

// Reads the table if needed and adds one row per entry to the detail list.
void FillIDTPage(TCustomListView* detailList, HANDLE driverHandle, TLocalPSAPI& provider,
                 std::vector<TDriverInfo>& drivers, std::vector<TIDTEntry>& entries,
                 TKernelAccess& kernel = LocalKernelAccess());
