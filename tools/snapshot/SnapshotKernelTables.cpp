#include "tools/snapshot/SnapshotKernelTables.h"

#include <vector>

#include "program/kernel/HandleTable.h"
#include "program/kernel/InterruptTable.h"
#include "program/kernel/KernelTableProblems.h"
#include "program/kernel/ServiceTable.h"
#include "tools/snapshot/ProcessReadability.h"
#include "tools/snapshot/SnapshotFormat.h"

using TField = TSnapshotField;

const char* const HandleTableProblem = "the helper could not read the process's handle table";

TSnapshotTable HandlesTable(HANDLE device, TLocalPSAPI& provider, DWORD pid)
{
    TSnapshotTable table{"handles", {"handle", "type", "name"}, {}, {}};
    TProcessInfo process(provider, pid);
    if (!CanReadProcessDetails(pid)) {
        table.Error = ProcessRefusal;
        return table;
    }
    if (!ReadProcessHandles(device, process)) {
        table.Error = HandleTableProblem;
        return table;
    }
    const TSystemTables names = RunningNameTables();
    for (const TPHandle& handle : process.Handles)
        table.Rows.push_back({TField::OfNumber(handle.HandleValue),
                              TField::Of(ObjectTypeName(handle, names)),
                              TField::Of(handle.ObjectName)});
    return table;
}

TSnapshotTable InterruptsTable(HANDLE device, TLocalPSAPI& provider)
{
    TSnapshotTable table{
        "interrupts", {"vector", "name", "handler", "type", "attributes", "driver"}, {}, {}};
    std::vector<TDriverInfo> drivers;
    std::vector<TIDTEntry> entries;
    const DWORD error = ReadIDT(device, provider, drivers, entries);
    if (error != ERROR_SUCCESS) table.Error = InterruptTableProblem(error);
    for (const TIDTEntry& entry : entries)
        table.Rows.push_back({TField::OfNumber(static_cast<uint64_t>(entry.Vector)),
                              TField::Of(VectorName(entry)), TField::Of(GateHandlerText(entry)),
                              TField::Of(GateTypeName(entry)),
                              TField::Of(GateAttributesText(entry)), TField::Of(entry.DriverName)});
    return table;
}

TSnapshotTable ServicesTable(HANDLE device, TLocalPSAPI& provider)
{
    TSnapshotTable table{"services", {"number", "name", "handler", "stack", "driver"}, {}, {}};
    std::vector<TDriverInfo> drivers;
    std::vector<TNTCallDescriptor> entries;
    const DWORD error = ReadServiceTable(device, provider, drivers, entries);
    if (error != ERROR_SUCCESS) table.Error = ServiceTableProblem(error);
    const TSystemTables names = RunningNameTables();
    for (const TNTCallDescriptor& entry : entries)
        table.Rows.push_back({TField::OfNumber(static_cast<uint64_t>(entry.Number)),
                              TField::Of(ServiceName(entry, names)),
                              TField::Of(ServiceHandlerText(entry.Handler)),
                              TField::OfNumber(static_cast<uint64_t>(entry.ArgumentBytes)),
                              TField::Of(entry.DriverName)});
    return table;
}
