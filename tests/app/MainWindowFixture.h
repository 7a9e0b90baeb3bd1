// A main window over a small recorded machine, driven by the headless backend: a few
// processes (one whose parent has ended, one whose parent id was reused), their modules and
// environments, two drivers; the helper driver opens or not as the test chooses.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/headless/HeadlessBackend.h"
#include "program/app/MainWindow.h"
#include "tests/support/RecordedPSAPI.h"

// A recorded provider that can be told to fail while it lists modules, as an unexpected error
// in a page's ensure operation would.
class TFailingPSAPI : public TRecordedPSAPI {
public:
    bool FailModules = false;
    bool EnumModules(TProcessObject& process, HMODULE* modules, int capacity, DWORD& count) override
    {
        if (FailModules) throw Exception("modules cannot be listed");
        return TRecordedPSAPI::EnumModules(process, modules, capacity, count);
    }
};

class MainWindowFixture : public ::testing::Test {
protected:
    THeadlessBackend Backend;
    TFailingPSAPI* Provider = nullptr;  // owned by the window once it exists
    std::unique_ptr<TFailingPSAPI> PendingProvider = std::make_unique<TFailingPSAPI>();
    std::unique_ptr<TfrmMainWindow> Window;
    bool DriverOpens = false;
    int DriverRemovals = 0;

    static constexpr DWORD_PTR BashBase = 0x55550000;
    static constexpr DWORD_PTR LibcBase = 0x7f0000100000;

    void SetUp() override { RecordMachine(); }

    // A fresh recorded machine for the next window.
    void RecordMachine()
    {
        if (!PendingProvider) PendingProvider = std::make_unique<TFailingPSAPI>();
        Provider = PendingProvider.get();
        TRecordedPSAPI& p = *Provider;
        AddProcess(1, "/vt/a/init", 0, 100, {});
        AddProcess(200, "/vt/bin/bash", 1, 200, {"Path=x", "PATH=y", "=C:=C:\\dir", "NOEQUALS"});
        p.Processes[200].Properties.CmdLine = "bash -l --norc";
        p.AddModule(200, "/vt/lib/libm.so.6", 0x7f0000200000, 10000);
        p.AddModule(200, "/vt/lib/libc.so.6", LibcBase, 9000);
        AddProcess(300, "/vt/bin/sleep", 208, 300, {});
        AddProcess(400, "/vt/bin/cat", 500, 400, {});
        AddProcess(500, "/vt/bin/vim", 1, 600, {});
        p.AddModule(500, "/vt/lib/libc.so.6", 0x7f0000900000, 9000);
        AddProcess(10, "/vt/sbin/sshd", 1, 150, {});
        AddProcess(9, "/vt/sbin/cron", 1, 120, {});
        p.AddDriver(0xffffffff81000000, "vmlinux", "/boot/vmlinux");
        p.AddDriver(0xffffffffc0000000, "ext4", "/lib/modules/ext4.ko");
    }

    void TearDown() override { Window.reset(); }

    void AddProcess(DWORD pid, const AnsiString& path, DWORD parent, LONGLONG created,
                    const std::vector<AnsiString>& environment)
    {
        TRecordedProcess& process =
            Provider->AddProcess(pid, path, pid == 200 ? BashBase : 0x400000 + pid * 0x10000);
        process.Properties.ParentPid = parent;
        process.Properties.CreationTime = created * 10000000LL;
        process.Properties.CmdLine = path;
        process.Properties.EnvironmentStrings = environment;
        for (const AnsiString& string : environment)
            process.Properties.Environment += string + "\r\n";
    }

    // Makes the window and shows it: "Processes" is selected and its page filled.
    void OpenWindow()
    {
        TMainWindowServices services;
        services.CreateProvider = [this]() -> std::unique_ptr<TLocalPSAPI> {
            return std::move(PendingProvider);
        };
        services.InstallAndOpenDriver = [this](const AnsiString&, HANDLE& handle) {
            if (DriverOpens) handle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(0x4242));
        };
        services.RemoveDriverService = [this] { ++DriverRemovals; };
        Window = std::make_unique<TfrmMainWindow>(nullptr, services);
        Window->Show();
        Backend.PumpMessages();
    }

    TTreeNode* Root(const std::string& caption) const
    {
        TTreeNodes& nodes = Window->TreeView->Items();
        for (int i = 0; i < nodes.RootCount(); ++i)
            if (nodes.Root(i)->Text() == caption) return nodes.Root(i);
        return nullptr;
    }

    // The child of node with that caption, after expanding node.
    TTreeNode* Child(TTreeNode* node, const std::string& caption)
    {
        if (!node) return nullptr;
        Window->TreeView->ExpandNode(node);
        for (int i = 0; i < node->Count(); ++i)
            if (node->Item(i)->Text() == caption) return node->Item(i);
        return nullptr;
    }

    // Clicks the node and lets the tree report it.
    void Select(TTreeNode* node)
    {
        ASSERT_NE(node, nullptr);
        Window->TreeView->ClickNode(node);
        Backend.PumpMessages();
    }

    TTreeNode* ProcessNode(const std::string& name) { return Child(Root("Processes"), name); }

    static std::vector<std::string> Captions(const TCustomListView* list)
    {
        std::vector<std::string> captions;
        for (int i = 0; i < list->Items().Count(); ++i)
            captions.push_back(list->Items()[i]->Caption());
        return captions;
    }

    // Every row as "caption|sub1|sub2...".
    static std::vector<std::string> Rows(const TCustomListView* list)
    {
        std::vector<std::string> rows;
        for (int i = 0; i < list->Items().Count(); ++i) {
            const TListItem* item = list->Items()[i];
            std::string row = item->Caption();
            for (int s = 0; s < item->SubItems().Count(); ++s) row += "|" + item->SubItems()[s];
            rows.push_back(row);
        }
        return rows;
    }

    static std::vector<std::string> ColumnCaptions(const TCustomListView* list)
    {
        std::vector<std::string> captions;
        for (int i = 0; i < list->Columns().Count(); ++i)
            captions.push_back(list->Columns()[i]->Caption());
        return captions;
    }

    std::vector<std::string> VisibleTabs() const
    {
        std::vector<std::string> tabs;
        for (int i = 0; i < Window->pcDetails->PageCount(); ++i)
            if (Window->pcDetails->Pages(i)->TabVisible())
                tabs.push_back(Window->pcDetails->Pages(i)->Caption());
        return tabs;
    }
};
