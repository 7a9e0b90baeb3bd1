#include "program/app/HandlesTab.h"

#include "platform/rtl/BusyScope.h"
#include "platform/rtl/FormatText.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"
#include "program/components/UpdateBracket.h"

TTableRow HandleRow(const TPHandle& handle, TSystemTables tables)
{
    TTableRow row;
    row.Caption = FormatText("%04X", static_cast<unsigned>(handle.HandleValue));
    row.SubItems = {ObjectTypeName(handle, tables), handle.ObjectName};
    row.ImageIndex = handle.ObjectType;
    return row;
}

void FillHandlesTab(TCustomListView* handlesList, TCheckBox* showUnnamed, bool driverAvailable,
                    HANDLE driverHandle, std::vector<TProcessInfo>& processes, int row,
                    TKernelAccess& kernel)
{
    if (!driverAvailable || row < 0 || size_t(row) >= processes.size()) return;
    TProcessInfo& process = processes[size_t(row)];
    ReadProcessHandles(driverHandle, process, kernel);
    showUnnamed->SetTag(row);
    const bool showAll = showUnnamed->Checked();
    const TSystemTables tables = RunningNameTables();
    for (const TPHandle& handle : process.Handles)
        if (showAll || !handle.ObjectName.empty())
            AddTableRow(handlesList, HandleRow(handle, tables));
}

void chkShowUnnamedClick(TCustomListView* handlesList, TCheckBox* showUnnamed, bool driverAvailable,
                         HANDLE driverHandle, std::vector<TProcessInfo>& processes,
                         TKernelAccess& kernel)
{
    TBusyScope busy;
    TUpdateBracket<TListItems> update(handlesList->Items());
    handlesList->Items().Clear();
    FillHandlesTab(handlesList, showUnnamed, driverAvailable, driverHandle, processes,
                   static_cast<int>(showUnnamed->Tag()), kernel);
}
