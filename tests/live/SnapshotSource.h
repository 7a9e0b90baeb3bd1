// The two ways to the snapshots that the cross-checks read: the library itself, and the
// vantorel-snapshot tool's tables. Both give the same rows, so each check runs on both.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace live {

struct ProcessRow {
    uint32_t Pid = 0;
    uint32_t ParentPid = 0;
    bool HasName = false;
    std::string Name, FullName, Owner, Description, CmdLine;
};

struct ModuleRow {
    std::string Name, FullName;
    uint64_t Base = 0, Size = 0, EntryPoint = 0;
    std::string Description;
};

struct DLLUser {
    uint32_t Pid = 0;
    bool HasLoadAddress = false;  // the tool's table has none
    uint64_t LoadAddress = 0;
};

struct DLLRow {
    std::string Name, FullName, Description;
    std::vector<DLLUser> Users;
};

class SnapshotSource {
public:
    virtual ~SnapshotSource() = default;
    virtual const char* What() const = 0;
    // False when the snapshot could not be had at all.
    virtual bool Processes(std::vector<ProcessRow>& rows) = 0;
    virtual bool Modules(uint32_t pid, std::vector<ModuleRow>& rows) = 0;
    virtual bool DLLs(std::vector<DLLRow>& rows) = 0;
};

// The library, and the tool when this build has it.
std::vector<std::unique_ptr<SnapshotSource>> AllSources();

// The row of a pid, or nullptr.
const ProcessRow* FindRow(const std::vector<ProcessRow>& rows, uint32_t pid);

// A field of the tool's tables with its backslash escapes undone (\t \n \r \\ \xHH).
std::string UnescapeField(const std::string& field);

}  // namespace live
