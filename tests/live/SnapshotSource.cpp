#include "tests/live/SnapshotSource.h"

#include <sstream>

#include "program/sysinfo/Snapshots.h"
#include "program/sysinfo/UsedDLLs.h"
#include "tests/live/RunCommand.h"

namespace live {

namespace {

// The tool's table has no column for HasName, so a name equal to this text is read as no name.
constexpr char kPlaceholderName[] = "<cannot get process image name>";

class LibrarySource : public SnapshotSource {
public:
    const char* What() const override { return "the library"; }

    bool Processes(std::vector<ProcessRow>& rows) override
    {
        std::vector<TProcessInfo> processes;
        EnsureProcesses(provider_, processes);
        rows.clear();
        for (const TProcessInfo& p : processes)
            rows.push_back({p.Pid, p.ParentPid, p.HasName, p.Name, p.FullName, p.Owner,
                            p.Description, p.CmdLine});
        return !rows.empty();
    }

    bool Modules(uint32_t pid, std::vector<ModuleRow>& rows) override
    {
        TProcessInfo process(pid);
        EnsureModules(provider_, process);
        rows.clear();
        for (const TModuleInfo& m : process.Modules)
            rows.push_back(
                {m.Name, m.FullName, m.BaseAddress, m.ImageSize, m.EntryPoint, m.Description});
        return !rows.empty();
    }

    bool DLLs(std::vector<DLLRow>& rows) override
    {
        std::vector<TProcessInfo> processes;
        std::vector<TLoadedDLL> dlls;
        BuildUsedDLLs(provider_, processes, dlls);
        rows.clear();
        for (const TLoadedDLL& dll : dlls) {
            DLLRow row{dll.Name, dll.FullName, dll.Description, {}};
            for (size_t u = 0; u < dll.Users.size(); ++u)
                row.Users.push_back({processes[dll.Users[u].ProcessIndex].Pid, true,
                                     GetLoadAddress(dll, processes, static_cast<int>(u))});
            rows.push_back(std::move(row));
        }
        return !rows.empty();
    }

private:
    TLocalPSAPI provider_;
};

#ifdef VT_SNAPSHOT_TOOL
// The rows of one table of the tool, header dropped, fields unescaped; false when the tool
// failed or printed no header.
bool ToolTable(const std::string& arguments, std::vector<std::vector<std::string>>& table)
{
    table.clear();
    std::string output;
    if (!RunCommand(ShellQuote(VT_SNAPSHOT_TOOL) + " " + arguments, output)) return false;
    std::istringstream lines(output);
    std::string line;
    if (!std::getline(lines, line)) return false;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream row(line);
        for (std::string field; std::getline(row, field, '\t');)
            fields.push_back(UnescapeField(field));
        if (!line.empty() && line.back() == '\t') fields.emplace_back();
        table.push_back(std::move(fields));
    }
    return true;
}

class ToolSource : public SnapshotSource {
public:
    const char* What() const override { return "vantorel-snapshot"; }

    bool Processes(std::vector<ProcessRow>& rows) override
    {
        // pid, parent_pid, parent_valid, name, full_name, owner, description, command_line,
        // cmdline_cut
        std::vector<std::vector<std::string>> table;
        if (!ToolTable("processes", table)) return false;
        rows.clear();
        for (const auto& f : table) {
            if (f.size() != 9) return false;
            rows.push_back({static_cast<uint32_t>(std::stoul(f[0])),
                            static_cast<uint32_t>(std::stoul(f[1])), f[3] != kPlaceholderName, f[3],
                            f[4], f[5], f[6], f[7]});
        }
        return !rows.empty();
    }

    bool Modules(uint32_t pid, std::vector<ModuleRow>& rows) override
    {
        // name, full_name, base, size, entry_point, description
        std::vector<std::vector<std::string>> table;
        if (!ToolTable("modules " + std::to_string(pid), table)) return false;
        rows.clear();
        for (const auto& f : table) {
            if (f.size() != 6) return false;
            rows.push_back({f[0], f[1], std::stoull(f[2], nullptr, 16), std::stoull(f[3]),
                            std::stoull(f[4], nullptr, 16), f[5]});
        }
        return !rows.empty();
    }

    bool DLLs(std::vector<DLLRow>& rows) override
    {
        // name, full_name, refs, description, pids (comma-separated)
        std::vector<std::vector<std::string>> table;
        if (!ToolTable("dlls", table)) return false;
        rows.clear();
        for (const auto& f : table) {
            if (f.size() != 5) return false;
            DLLRow row{f[0], f[1], f[3], {}};
            std::istringstream pids(f[4]);
            for (std::string pid; std::getline(pids, pid, ',');)
                row.Users.push_back({static_cast<uint32_t>(std::stoul(pid)), false, 0});
            if (row.Users.size() != std::stoul(f[2])) return false;
            rows.push_back(std::move(row));
        }
        return !rows.empty();
    }
};
#endif

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::vector<std::unique_ptr<SnapshotSource>> AllSources()
{
    std::vector<std::unique_ptr<SnapshotSource>> sources;
    sources.push_back(std::make_unique<LibrarySource>());
#ifdef VT_SNAPSHOT_TOOL
    sources.push_back(std::make_unique<ToolSource>());
#endif
    return sources;
}

const ProcessRow* FindRow(const std::vector<ProcessRow>& rows, uint32_t pid)
{
    for (const ProcessRow& row : rows)
        if (row.Pid == pid) return &row;
    return nullptr;
}

std::string UnescapeField(const std::string& field)
{
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            text += field[i];
            continue;
        }
        const char kind = field[++i];
        if (kind == 't') {
            text += '\t';
        } else if (kind == 'n') {
            text += '\n';
        } else if (kind == 'r') {
            text += '\r';
        } else if (kind == 'x' && i + 2 < field.size() && HexDigit(field[i + 1]) >= 0 &&
                   HexDigit(field[i + 2]) >= 0) {
            text += static_cast<char>(HexDigit(field[i + 1]) * 16 + HexDigit(field[i + 2]));
            i += 2;
        } else {
            text += kind;  // "\\" and anything unknown: the byte itself
        }
    }
    return text;
}

}  // namespace live
