// The Handles tab of a process: one row per open handle (on Linux per open descriptor), and the
// "show unnamed" check box that adds the handles the helper gives no name.
#pragma once

#include <vector>

#include "platform/Win32.h"
#include "program/app/TableRow.h"
#include "program/kernel/HandleTable.h"
#include "program/kernel/KernelAccess.h"
#include "program/kernel/SystemTables.h"
#include "program/sysinfo/InfoRecords.h"
#include "program/sysinfo/PHandle.h"

class TCheckBox;
class TCustomListView;

// The row of one handle: caption the handle value in (at least) four upper-case hexadecimal
// digits; type name, object name; the type number as image index.
TTableRow HandleRow(const TPHandle& handle, TSystemTables tables);

// Adds the Handles tab rows of the process at position row of processes (reading its handles
// first): every named handle, and the unnamed ones too when the check box is ticked. Nothing
// without the driver. The check box keeps row in its Tag for chkShowUnnamedClick.
void FillHandlesTab(TCustomListView* handlesList, TCheckBox* showUnnamed, bool driverAvailable,
                    HANDLE driverHandle, std::vector<TProcessInfo>& processes, int row,
                    TKernelAccess& kernel = LocalKernelAccess());

// The check box's click: redraws the rows of the process its Tag names.
void chkShowUnnamedClick(TCustomListView* handlesList, TCheckBox* showUnnamed, bool driverAvailable,
                         HANDLE driverHandle, std::vector<TProcessInfo>& processes,
                         TKernelAccess& kernel = LocalKernelAccess());
