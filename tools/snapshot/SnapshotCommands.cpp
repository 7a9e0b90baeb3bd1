#include "tools/snapshot/SnapshotCommands.h"

#include <functional>
#include <map>

#include "program/sysinfo/GrowingEnumeration.h"
#include "program/sysinfo/Snapshots.h"
#include "program/sysinfo/UsedDLLs.h"
#include "tools/snapshot/SnapshotFormat.h"

namespace {

const char* const Usage =
    "usage: vantorel-snapshot processes | modules PID | dlls | drivers | env PID";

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

AnsiString Decimal(unsigned long long value)
{
    return std::to_string(value);
}

void Processes(TLocalPSAPI& provider, std::ostream& out)
{
    std::vector<TProcessInfo> processes;
    EnsureProcesses(provider, processes);
    WriteRow(out, {"pid", "parent_pid", "parent_valid", "name", "full_name", "owner", "description",
                   "command_line"});
    for (const TProcessInfo& p : processes)
        WriteRow(out, {Decimal(p.Pid), Decimal(p.ParentPid), p.ParentValid ? "1" : "0", p.Name,
                       p.FullName, p.Owner, p.Description, p.CmdLine});
}

void Modules(TLocalPSAPI& provider, DWORD pid, std::ostream& out)
{
    TProcessInfo process(pid);
    EnsureModules(provider, process);
    WriteRow(out, {"name", "full_name", "base", "size", "entry_point", "description"});
    for (const TModuleInfo& m : process.Modules)
        WriteRow(out, {m.Name, m.FullName, AddressText(m.BaseAddress), Decimal(m.ImageSize),
                       AddressText(m.EntryPoint), m.Description});
}

void UsedDLLs(TLocalPSAPI& provider, std::ostream& out)
{
    std::vector<TProcessInfo> processes;
    std::vector<TLoadedDLL> dlls;
    EnsureUsedDLLs(provider, processes, dlls);
    WriteRow(out, {"name", "full_name", "refs", "description", "pids"});
    for (const TLoadedDLL& dll : dlls) {
        AnsiString pids;
        for (const TDLLProcess& user : dll.Users)
            pids += (pids.empty() ? "" : ",") +
                    Decimal(processes[static_cast<size_t>(user.ProcessIndex)].Pid);
        WriteRow(out, {dll.Name, dll.FullName, Decimal(dll.Users.size()), dll.Description, pids});
    }
}

void Drivers(TLocalPSAPI& provider, std::ostream& out)
{
    std::vector<TDriverInfo> drivers;
    EnsureDrivers(provider, drivers);
    WriteRow(out, {"name", "full_name", "base", "size", "description"});
    for (const TDriverInfo& d : drivers)
        WriteRow(out, {d.Name, d.FullName, AddressText(d.ImageBase), Decimal(d.ImageSize),
                       d.Description});
}

// One row per environment string: the name before its first "=" and the rest; a string
// without a name (no "=", or "=" first) has an empty name and the whole string as value.
void Environment(TLocalPSAPI& provider, DWORD pid, std::ostream& out)
{
    const TProcessInfo process(provider, pid);
    WriteRow(out, {"variable", "value"});
    const AnsiString& text = process.Environment;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == AnsiString::npos) end = text.size();
        const AnsiString line = text.substr(start, end - start);
        const size_t equals = line.find('=');
        if (equals == AnsiString::npos || equals == 0)
            WriteRow(out, {"", line});
        else
            WriteRow(out, {line.substr(0, equals), line.substr(equals + 1)});
        start = end + 2;
    }
}

void ExpectArguments(const std::vector<AnsiString>& args, size_t count)
{
    if (args.size() < count) throw UsageError("\"" + args[0] + "\" needs a process id; " + Usage);
    if (args.size() > count)
        throw UsageError("unexpected argument \"" + EscapeField(args[count]) + "\"; " + Usage);
}

}  // namespace

int RunSnapshotCommand(TLocalPSAPI& provider, const std::vector<AnsiString>& args,
                       std::ostream& out, std::ostream& err)
{
    try {
        if (args.empty()) throw UsageError(AnsiString("no command; ") + Usage);
        const AnsiString& command = args[0];
        if (command == "processes" || command == "dlls" || command == "drivers") {
            ExpectArguments(args, 1);
            if (command == "processes")
                Processes(provider, out);
            else if (command == "dlls")
                UsedDLLs(provider, out);
            else
                Drivers(provider, out);
        } else if (command == "modules" || command == "env") {
            ExpectArguments(args, 2);
            const DWORD pid = ParsePid(args[1]);
            RequireRunning(provider, pid);
            if (command == "modules")
                Modules(provider, pid, out);
            else
                Environment(provider, pid, out);
        } else {
            throw UsageError("unknown command \"" + EscapeField(command) + "\"; " + Usage);
        }
    } catch (const UsageError& e) {
        err << "vantorel-snapshot: " << e.Message << '\n';
        return SnapshotUsageError;
    }
    out.flush();
    return 0;
}
