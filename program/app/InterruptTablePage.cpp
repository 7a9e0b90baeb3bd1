#include "program/app/InterruptTablePage.h"

#include "platform/rtl/FormatText.h"
#include "program/app/TreeImages.h"
#include "program/kernel/KernelTableProblems.h"

TTableRow IDTRow(const TIDTEntry& entry)
{
    TTableRow row;
    row.Caption = FormatText("%02X", static_cast<unsigned>(entry.Vector));
    row.SubItems = {VectorName(entry), GateHandlerText(entry), GateTypeName(entry),
                    GateAttributesText(entry), entry.DriverName};
    row.ImageIndex = tiNone;  // the kernel tables' rows show no picture
    return row;
}

void FillIDTPage(TCustomListView* detailList, HANDLE driverHandle, TLocalPSAPI& provider,
                 std::vector<TDriverInfo>& drivers, std::vector<TIDTEntry>& entries,
                 TKernelAccess& kernel)
{
    const DWORD error = ReadIDT(driverHandle, provider, drivers, entries, kernel);
    if (entries.empty() && error != ERROR_SUCCESS) {
        AddTableRow(detailList, NoticeRow("<" + InterruptTableProblem(error) + ">"));
        return;
    }
    for (const TIDTEntry& entry : entries) AddTableRow(detailList, IDTRow(entry));
}
