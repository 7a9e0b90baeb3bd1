#include "tools/snapshot/SnapshotCommands.h"

#include <functional>
#include <map>

#include "platform/ProcessHelpers.h"
#include "program/sysinfo/FileHelpers.h"
#include "program/sysinfo/GrowingEnumeration.h"
#include "program/sysinfo/Snapshots.h"
#include "program/sysinfo/UsedDLLs.h"
#include "tools/snapshot/ProcessReadability.h"
#include "tools/snapshot/SnapshotFormat.h"
#include "tools/snapshot/SnapshotHelper.h"
#include "tools/snapshot/SnapshotJson.h"
#include "tools/snapshot/SnapshotKernelTables.h"

namespace {

const char* const Usage =
    "usage: vantorel-snapshot [--json] processes | modules PID | dlls | drivers | env PID | "
    "handles PID | interrupts | services";

const char* const Help =
    "Prints what Vantorel sees of the running machine, one record per line (fields separated by\n"
    "tabs, a first line naming them), or as one JSON document with --json.\n"
    "\n"
    "  processes       every process\n"
    "  modules PID     the images the process maps\n"
    "  dlls            every shared library in use, with the processes that map it\n"
    "  drivers         the kernel image and the loaded kernel modules\n"
    "  env PID         the environment of the process\n"
    "  handles PID     the open descriptors of the process (through the helper)\n"
    "  interrupts      the interrupt table, with each handler's module (through the helper)\n"
    "  services        the system service table, with each routine's module (through the helper)\n"
    "\n"
    "  --json          one JSON document instead of the table\n"
    "  --help          this text\n"
    "  --version       the program's version\n"
    "\n"
    "Exit status: 0 printed, 2 usage error, 3 the process's details were refused,\n"
    "4 no helper to ask, 5 the helper could not read the table. See vantorel-snapshot(1).\n";

// It does not derive from std::exception, and RunSnapshotCommand catches this type alone; other
// exceptions pass through to its caller.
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
    const bool enumerated = EnumerateGrowing(
        ids, count,
        [&](DWORD* array, int capacity, DWORD& n) {
            return provider.EnumProcessIds(array, capacity, n);
        },
        FirstProcessEnumerationCapacity);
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
                          "description", "command_line", "cmdline_cut"},
                         {},
                         {}};
    for (const TProcessInfo& p : processes)
        table.Rows.push_back(
            {TField::OfNumber(p.Pid), TField::OfNumber(p.ParentPid), TField::OfFlag(p.ParentValid),
             TField::Of(p.Name), TField::Of(p.FullName), TField::Of(p.Owner),
             TField::Of(p.Description), TField::Of(p.CmdLine), TField::OfFlag(p.CmdLineCut)});
    return table;
}

TSnapshotTable Modules(TLocalPSAPI& provider, DWORD pid)
{
    TSnapshotTable table{
        "modules", {"name", "full_name", "base", "size", "entry_point", "description"}, {}, {}};
    if (!CanReadProcessDetails(pid)) {
        table.Error = ProcessRefusal;
        return table;
    }
    TProcessInfo process(pid);
    EnsureModules(provider, process);
    for (const TModuleInfo& m : process.Modules) {
        // The stand-in entry of a list that could not be made is no image.
        if (!m.HasName && m.BaseAddress == 0) {
            if (m.Name == CannotOpenProcess) table.Error = ProcessRefusal;
            continue;
        }
        table.Rows.push_back({TField::Of(m.Name), TField::Of(m.FullName),
                              TField::Of(FormatAddress(m.BaseAddress)),
                              TField::OfNumber(m.ImageSize),
                              TField::Of(FormatAddress(m.EntryPoint)), TField::Of(m.Description)});
    }
    return table;
}

TSnapshotTable UsedDLLs(TLocalPSAPI& provider)
{
    std::vector<TProcessInfo> processes;
    std::vector<TLoadedDLL> dlls;
    EnsureUsedDLLs(provider, processes, dlls);
    TSnapshotTable table{"dlls", {"name", "full_name", "refs", "description", "pids"}, {}, {}};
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
    TSnapshotTable table{"drivers", {"name", "full_name", "base", "size", "description"}, {}, {}};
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
    TSnapshotTable table{"env", {"variable", "value"}, {}, {}};
    // A process whose memory may not be read is refused before its whole record is read.
    if (!CanReadProcessDetails(pid)) {
        table.Error = ProcessRefusal;
        return table;
    }
    const TProcessInfo process(provider, pid);
    // Refused by the rights the record's open got, not by what the environment says: a
    // process may hold the refusal's text as its one variable.
    if (!process.Process || !process.Process->Readable()) {
        table.Error = ProcessRefusal;
        return table;
    }
    for (const AnsiString& line : EnvironmentLines(process.EnvironmentStrings.Strings())) {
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
    if (args.size() < count)
        throw UsageError("\"" + EscapeField(args[0]) + "\" needs a process id; " + Usage);
    if (args.size() > count)
        throw UsageError("unexpected argument \"" + EscapeField(args[count]) + "\"; " + Usage);
}

}  // namespace

int RunSnapshotCommand(TLocalPSAPI& provider, const std::vector<AnsiString>& arguments,
                       std::ostream& out, std::ostream& err, const AnsiString& helperImage)
{
    int status = SnapshotDone;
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
        if (command == "--help" || command == "-h" || command == "--version") {
            ExpectArguments(args, 1);
            if (command == "--version")
                out << "vantorel-snapshot " << GetOwnVersionText() << '\n';
            else
                out << Usage << "\n\n" << Help;
            out.flush();
            return SnapshotDone;
        }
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
            if (!table.Error.empty()) status = SnapshotRefused;
        } else if (command == "handles" || command == "interrupts" || command == "services") {
            const bool perProcess = command == "handles";
            ExpectArguments(args, perProcess ? 2 : 1);
            const DWORD pid = perProcess ? ParsePid(args[1]) : 0;
            if (perProcess) RequireRunning(provider, pid);
            const TSnapshotHelper helper(helperImage);
            if (helper.Device() == INVALID_HANDLE_VALUE) {
                err << "vantorel-snapshot: \"" << command
                    << "\" needs the helper: " << helper.Problem() << '\n';
                return SnapshotNoHelper;
            }
            if (perProcess)
                table = HandlesTable(helper.Device(), provider, pid);
            else if (command == "interrupts")
                table = InterruptsTable(helper.Device(), provider);
            else
                table = ServicesTable(helper.Device(), provider);
            if (!table.Error.empty())
                status = perProcess && table.Error == ProcessRefusal ? SnapshotRefused
                                                                     : SnapshotTableUnavailable;
        } else {
            throw UsageError("unknown command \"" + EscapeField(command) + "\"; " + Usage);
        }
        if (json)
            WriteJsonTable(out, table);
        else
            WriteTextTable(out, table);
        if (!table.Error.empty()) err << "vantorel-snapshot: " << table.Error << '\n';
    } catch (const UsageError& e) {
        err << "vantorel-snapshot: " << e.Message << '\n';
        return SnapshotUsageError;
    }
    out.flush();
    return status;
}
