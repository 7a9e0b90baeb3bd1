// The system's handle table (information class 16) through our declarations of it, on the live
// system (Wine in the test run): the whole machine's entries, among them our own process's, and
// a handle just opened shows with our pid, its value and its inheritance. Wine leaves every
// entry's object address 0, so nothing here reads it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "program/kernel/HandleTable.h"
#include "program/kernel/KernelAccess.h"

namespace {

// The whole table, its buffer grown until the table fits; empty (with a failure) when the
// query fails.
std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> ReadHandleTable()
{
    std::vector<unsigned char> buffer(64 * 1024);
    for (int attempt = 0; attempt < 16; ++attempt) {
        ULONG needed = 0;
        // Our own process's handles: the NT form gives the whole machine's table.
        const NTSTATUS status = LocalKernelAccess().QueryProcessHandles(
            GetCurrentProcessId(), buffer.data(), static_cast<ULONG>(buffer.size()), &needed);
        if (NT_SUCCESS(status)) {
            const auto* table = reinterpret_cast<const SYSTEM_HANDLE_INFORMATION*>(buffer.data());
            const size_t room = (buffer.size() - offsetof(SYSTEM_HANDLE_INFORMATION, Handles)) /
                                sizeof(SYSTEM_HANDLE_TABLE_ENTRY_INFO);
            EXPECT_LE(table->NumberOfHandles, room);
            const size_t count = std::min<size_t>(table->NumberOfHandles, room);
            return std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO>(table->Handles,
                                                               table->Handles + count);
        }
        if (status != STATUS_INFO_LENGTH_MISMATCH) {
            ADD_FAILURE() << "the handle table query failed with status 0x" << std::hex
                          << static_cast<ULONG>(status);
            return {};
        }
        buffer.resize(std::max<size_t>(needed, buffer.size() * 2));
    }
    ADD_FAILURE() << "the handle table never fitted";
    return {};
}

const SYSTEM_HANDLE_TABLE_ENTRY_INFO* FindOurs(
    const std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO>& table, HANDLE handle)
{
    const DWORD pid = GetCurrentProcessId();
    for (const SYSTEM_HANDLE_TABLE_ENTRY_INFO& entry : table)
        if (entry.ProcessId == pid && entry.Handle == reinterpret_cast<ULONG_PTR>(handle))
            return &entry;
    return nullptr;
}

}  // namespace

TEST(SystemHandleTable, ListsTheWholeMachineAndOurProcessAmongIt)
{
    static_assert(sizeof(SYSTEM_HANDLE_TABLE_ENTRY_INFO) == 16, "the x86 entry is 16 bytes");
    const std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> table = ReadHandleTable();
    ASSERT_FALSE(table.empty());
    std::set<ULONG> owners;
    size_t ours = 0;
    for (const SYSTEM_HANDLE_TABLE_ENTRY_INFO& entry : table) {
        owners.insert(entry.ProcessId);
        if (HandleBelongsTo(entry, GetCurrentProcessId())) ++ours;
    }
    EXPECT_GT(ours, 0u);
    EXPECT_GT(owners.size(), 1u) << "only one process's handles: not the machine's table";
    EXPECT_EQ(owners.count(0), 0u);
}

TEST(SystemHandleTable, AHandleJustOpenedShowsWithOurPidItsValueAndItsInheritance)
{
    const std::string path =
        ::testing::TempDir() + "vt_handle_table_" + std::to_string(GetCurrentProcessId()) + ".txt";
    struct Case {
        const char* what;
        bool inheritable;
    } cases[] = {{"event", false}, {"event", true}, {"file", false}, {"file", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.inheritable ? ", inheritable" : ""));
        SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, c.inheritable};
        const HANDLE handle =
            std::string(c.what) == "event"
                ? CreateEventA(&attributes, TRUE, FALSE, nullptr)
                : CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, &attributes,
                              CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        ASSERT_TRUE(handle != nullptr && handle != INVALID_HANDLE_VALUE) << GetLastError();

        const std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> opened = ReadHandleTable();
        const SYSTEM_HANDLE_TABLE_ENTRY_INFO* entry = FindOurs(opened, handle);
        ASSERT_NE(entry, nullptr) << "handle " << handle << " is not in the table";
        EXPECT_TRUE(HandleBelongsTo(*entry, GetCurrentProcessId()));
        EXPECT_EQ((entry->Flags & HANDLE_FLAG_INHERITABLE_ENTRY) != 0, c.inheritable);
        EXPECT_NE(entry->GrantedAccess, 0u);

        CloseHandle(handle);
        EXPECT_EQ(FindOurs(ReadHandleTable(), handle), nullptr) << "still listed once closed";
    }
}
