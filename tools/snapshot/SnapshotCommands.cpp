#include "tools/snapshot/SnapshotCommands.h"

#include <functional>
#include <map>

#include "platform/ProcessHelpers.h"
#include "program/sysinfo/GrowingEnumeration.h"
#include "program/sysinfo/Snapshots.h"
#include "program/sysinfo/UsedDLLs.h"
#include "tools/snapshot/SnapshotFormat.h"
#include "tools/snapshot/SnapshotJson.h"

namespace {

const char* const Usage =
    "usage: vantorel-snapshot [--json] processes | modules PID | dlls | drivers | env PID";

class UsageError {
public:
    explicit UsageError(AnsiString message) : Message(std::move(message)) {}
    AnsiString Message;
};

// A process id in decimal, 1 to 4294967295, nothing else.
DWORD ParsePid(const AnsiString& text)
{
    if (text.empty() || text.size() > 10 ||
        text.find_first_not_of("0123456789") != AnsiString::npos)
        throw UsageError("bad process id \"" + EscapeField(text) + "\"");
    const unsigned long long value = std::stoull(text);
    if (value == 0 || value > 0xFFFFFFFFull)
        throw UsageError("bad process id \"" + EscapeField(text) + "\"");
    return static_cast<DWORD>(value);
}

// The pid must name a process the system enumerates now (id 0 is never one).
void RequireRunning(TLocalPSAPI& provider, DWORD pid)
{
    JTVSafePtr<DWORD> ids;
    DWORD count = 0;
    const bool enumerated = EnumerateGrowing(ids, count, [&](DWORD* array, int capacity, DWORD& n) {
        return provider.EnumProcessIds(array, capacity, n);
    });
    if (enumerated)
        for (DWORD i = 0; i < count; ++i)
            if (ids[i] == pid) return;
    throw UsageError("unknown process id " + IntToStr(pid));
}

using TField = TSnapshotField;

TSnapshotTable Processes(TLocalPSAPI& provider)
{
    std::vector<TProcessInfo> processes;
    EnsureProcesses(provider, processes);
    TSnapshotTable table{"processes",
                         {"pid", "parent_pid", "parent_valid", "name", "full_name", "owner",
                          "description", "command_line"},
                         {}};
    for (const TProcessInfo& p : processes)
        table.Rows.push_back({TField::OfNumber(p.Pid), TField::OfNumber(p.ParentPid),
                              TField::OfFlag(p.ParentValid), TField::Of(p.Name),
                              TField::Of(p.FullName), TField::Of(p.Owner),
                              TField::Of(p.Description), TField::Of(p.CmdLine)});
    return table;
}

TSnapshotTable Modules(TLocalPSAPI& provider, DWORD pid)
{
    TProcessInfo process(pid);
    EnsureModules(provider, process);
    TSnapshotTable table{
        "modules", {"name", "full_name", "base", "size", "entry_point", "description"}, {}};
    for (const TModuleInfo& m : process.Modules)
        table.Rows.push_back({TField::Of(m.Name), TField::Of(m.FullName),
                              TField::Of(FormatAddress(m.BaseAddress)),
                              TField::OfNumber(m.ImageSize),
                              TField::Of(FormatAddress(m.EntryPoint)), TField::Of(m.Description)});
    return table;
}

TSnapshotTable UsedDLLs(TLocalPSAPI& provider)
{
    std::vector<TProcessInfo> processes;
    std::vector<TLoadedDLL> dlls;
    EnsureUsedDLLs(provider, processes, dlls);
    TSnapshotTable table{"dlls", {"name", "full_name", "refs", "description", "pids"}, {}};
    for (const TLoadedDLL& dll : dlls) {
        std::vector<uint64_t> pids;
        for (const TDLLProcess& user : dll.Users)
            pids.push_back(processes[static_cast<size_t>(user.ProcessIndex)].Pid);
        table.Rows.push_back({TField::Of(dll.Name), TField::Of(dll.FullName),
                              TField::OfNumber(dll.Users.size()), TField::Of(dll.Description),
                              TField::OfNumbers(std::move(pids))});
    }
    return table;
}

TSnapshotTable Drivers(TLocalPSAPI& provider)
{
    std::vector<TDriverInfo> drivers;
    EnsureDrivers(provider, drivers);
    TSnapshotTable table{"drivers", {"name", "full_name", "base", "size", "description"}, {}};
    for (const TDriverInfo& d : drivers)
        table.Rows.push_back({TField::Of(d.Name), TField::Of(d.FullName),
                              TField::Of(FormatAddress(d.ImageBase)), TField::OfNumber(d.ImageSize),
                              TField::Of(d.Description)});
    return table;
}

// One row per environment line (on Linux each string whole, a line break kept in its value):
// the name before its first "=" and the rest; a line without a name (no "=", or "=" first) has
// an empty name and the whole line as value.
TSnapshotTable Environment(TLocalPSAPI& provider, DWORD pid)
{
    const TProcessInfo process(provider, pid);
    TSnapshotTable table{"env", {"variable", "value"}, {}};
    for (const AnsiString& line : EnvironmentLines(process.EnvironmentStrings)) {
        const size_t equals = line.find('=');
        if (equals == AnsiString::npos || equals == 0)
            table.Rows.push_back({TField::Of(""), TField::Of(line)});
        else
            table.Rows.push_back(
                {TField::Of(line.substr(0, equals)), TField::Of(line.substr(equals + 1))});
    }
    return table;
}

void ExpectArguments(const std::vector<AnsiString>& args, size_t count)
{
    if (args.size() < count) throw UsageError("\"" + args[0] + "\" needs a process id; " + Usage);
    if (args.size() > count)
        throw UsageError("unexpected argument \"" + EscapeField(args[count]) + "\"; " + Usage);
}

}  // namespace

int RunSnapshotCommand(TLocalPSAPI& provider, const std::vector<AnsiString>& arguments,
                       std::ostream& out, std::ostream& err)
{
    try {
        // "--json" anywhere asks for the JSON form; the rest is the command and its argument.
        std::vector<AnsiString> args;
        bool json = false;
        for (const AnsiString& argument : arguments) {
            if (argument == "--json")
                json = true;
            else
                args.push_back(argument);
        }
        if (args.empty()) throw UsageError(AnsiString("no command; ") + Usage);
        const AnsiString& command = args[0];
        TSnapshotTable table;
        if (command == "processes" || command == "dlls" || command == "drivers") {
            ExpectArguments(args, 1);
            if (command == "processes")
                table = Processes(provider);
            else if (command == "dlls")
                table = UsedDLLs(provider);
            else
                table = Drivers(provider);
        } else if (command == "modules" || command == "env") {
            ExpectArguments(args, 2);
            const DWORD pid = ParsePid(args[1]);
            RequireRunning(provider, pid);
            if (command == "modules")
                table = Modules(provider, pid);
            else
                table = Environment(provider, pid);
        } else {
            throw UsageError("unknown command \"" + EscapeField(command) + "\"; " + Usage);
        }
        if (json)
            WriteJsonTable(out, table);
        else
            WriteTextTable(out, table);
    } catch (const UsageError& e) {
        err << "vantorel-snapshot: " << e.Message << '\n';
        return SnapshotUsageError;
    }
    out.flush();
    return 0;
}
