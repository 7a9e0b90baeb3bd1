// The service table page: one row per system service, read through the helper and named from
// the running system's list.
#pragma once

#include <vector>

#include "platform/Win32.h"
#include "program/app/TableRow.h"
#include "program/kernel/KernelAccess.h"
#include "program/kernel/ServiceTable.h"
#include "program/kernel/SystemTables.h"
#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/LocalPSAPI.h"

class TCustomListView;

// The row of one entry: caption "%02X" of the number; name, handler, stack bytes, driver.
TTableRow ServiceRow(const TNTCallDescriptor& entry, TSystemTables tables);

// Reads the table if needed and adds one row per entry to the detail list.
void FillServiceTablePage(TCustomListView* detailList, HANDLE driverHandle, TLocalPSAPI& provider,
                          std::vector<TDriverInfo>& drivers,
                          std::vector<TNTCallDescriptor>& entries,
                          TKernelAccess& kernel = LocalKernelAccess());
