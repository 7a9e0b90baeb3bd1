#include "program/app/ServiceTablePage.h"

#include "platform/rtl/FormatText.h"
#include "program/app/TreeImages.h"
#include "program/kernel/KernelTableProblems.h"

TTableRow ServiceRow(const TNTCallDescriptor& entry, TSystemTables tables)
{
    TTableRow row;
    row.Caption = FormatText("%02X", static_cast<unsigned>(entry.Number));
    row.SubItems = {ServiceName(entry, tables), ServiceHandlerText(entry.Handler),
                    IntToStr(entry.ArgumentBytes), entry.DriverName};
    row.ImageIndex = tiNone;  // the kernel tables' rows show no picture
    return row;
}

void FillServiceTablePage(TCustomListView* detailList, HANDLE driverHandle, TLocalPSAPI& provider,
                          std::vector<TDriverInfo>& drivers,
                          std::vector<TNTCallDescriptor>& entries, TKernelAccess& kernel)
{
    const DWORD error = ReadServiceTable(driverHandle, provider, drivers, entries, kernel);
    if (entries.empty() && error != ERROR_SUCCESS) {
        AddTableRow(detailList, NoticeRow("<" + ServiceTableProblem(error) + ">"));
        return;
    }
    const TSystemTables tables = RunningNameTables();
    for (const TNTCallDescriptor& entry : entries)
        AddTableRow(detailList, ServiceRow(entry, tables));
}
