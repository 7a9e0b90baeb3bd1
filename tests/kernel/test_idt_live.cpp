// The IDT page on the live machine: the helper reads the table where the kernel exposes it
// (/proc/kcore and its symbol); elsewhere the request fails and the page says why.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <vector>

#include "platform/ui/ListView.h"
#include "program/app/InterruptTablePage.h"
#include "program/kernel/InterruptTable.h"
#include "test_handles_live_fixture.h"

class LiveIDT : public LiveKernelPages {};

TEST_F(LiveIDT, ThePageShowsTheWholeTableOrNothing)
{
    TLocalPSAPI provider;
    std::vector<TDriverInfo> drivers;
    std::vector<TIDTEntry> entries;
    TListView list(nullptr);
    FillIDTPage(&list, Driver, provider, drivers, entries);

    struct stat core;
    const bool noCore = stat("/proc/kcore", &core) != 0;
    if (noCore) {
        EXPECT_TRUE(entries.empty()) << "no kernel core to read the table from";
    }
    if (entries.empty()) {
        // One row says why.
        ASSERT_EQ(list.Items().Count(), 1);
        const AnsiString notice = list.Items()[0]->SubItems().Get(0);
        if (noCore) {
            EXPECT_EQ(notice,
                      "<the kernel offers no /proc/kcore to read the interrupt table from>");
        } else {
            EXPECT_EQ(notice.rfind("<the kernel", 0), 0u) << notice;
        }
        return;
    }
    ASSERT_EQ(entries.size(), 256u);
    ASSERT_EQ(list.Items().Count(), 256);
    EXPECT_EQ(list.Items()[0x0E]->SubItems().Get(0), "Page fault");
    EXPECT_EQ(list.Items()[0x0E]->SubItems().Get(2), "IntG64");
    EXPECT_EQ(list.Items()[0xFF]->Caption(), "FF");
}
