// The service page on the live machine: the helper's count and tables, named from the x86-64
// call table, with each routine's owner from the live driver list.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/ui/ListView.h"
#include "shared/LinuxServiceNames.h"
#include "program/app/ServiceTablePage.h"
#include "program/kernel/ServiceTable.h"
#include "test_handles_live_fixture.h"

class LiveServices : public LiveKernelPages {};

TEST_F(LiveServices, ThePageListsEveryCallByNumber)
{
    TLocalPSAPI provider;
    std::vector<TDriverInfo> drivers;
    std::vector<TNTCallDescriptor> entries;
    TListView list(nullptr);
    FillServiceTablePage(&list, Driver, provider, drivers, entries);

    ASSERT_EQ(entries.size(), size_t(LinuxServiceCount()));
    ASSERT_EQ(list.Items().Count(), int(entries.size()));
    EXPECT_EQ(list.Items()[0]->Caption(), "00");
    EXPECT_EQ(list.Items()[0]->SubItems().Get(0), "read");
    EXPECT_EQ(list.Items()[0]->SubItems().Get(2), "24");        // three pointer-wide arguments
    EXPECT_EQ(list.Items()[0]->SubItems().Get(1).size(), 18u);  // "0x" and sixteen digits
    for (const TNTCallDescriptor& entry : entries) {
        const TLinuxService* service = LinuxServiceByNumber(DWORD(entry.Number));
        const AnsiString expected = service ? service->Name : "<Unknown>";
        EXPECT_EQ(ServiceName(entry), expected) << entry.Number;
        if (service) {
            EXPECT_EQ(entry.ArgumentBytes, LinuxServiceArgumentBytes(service)) << entry.Number;
        }
    }
    // Where the kernel shows its addresses, its own routines lie in its image.
    const auto image = std::find_if(drivers.begin(), drivers.end(),
                                    [](const TDriverInfo& d) { return d.Name == "vmlinux"; });
    if (image != drivers.end() && entries[0].Handler != 0) {
        EXPECT_EQ(entries[0].DriverName, image->FullName);
    }
}
