// The handle table against recorded replies: a handle table that answers like the system's
// (too small a buffer gives the size needed), a helper that names objects from a table, and
// the rows and filter of the Handles tab.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

#include "platform/ui/ImgList.h"
#include "platform/ui/ListView.h"
#include "platform/ui/StdCtrls.h"
#include "program/app/HandleTypeImages.h"
#include "program/app/HandlesTab.h"
#include "program/kernel/HandleTable.h"
#include "program/kernel/ObjectTypeNames.h"
#include "program/kernel/WideText.h"
#include "shared/KvoProtocol.h"

namespace {

// Checks how entries of the handle table become process records and list rows, without a driver or
// the live table. Entry builds one table entry; TRecordedHandles serves such entries and the
// object names through the TKernelAccess interface, and notes the length of each query and each
// object asked for. The tests hand it to ReadProcessHandles, or to the tab's functions in the
// HandlesTab fixture, and then compare the records, the rows and those notes. Type names and
// pictures are looked up directly by type number. A recorder lives no longer than one test, so
// nothing carries over between them.
SYSTEM_HANDLE_TABLE_ENTRY_INFO Entry(ULONG pid, ULONG handle, BYTE type, ULONG_PTR object)
{
    SYSTEM_HANDLE_TABLE_ENTRY_INFO entry{};
    entry.ProcessId = pid;
    entry.ObjectTypeNumber = type;
    entry.Flags = HANDLE_FLAG_INHERITABLE_ENTRY;
    entry.Handle = handle;
    entry.Object = object;
    entry.GrantedAccess = 0x001F0003;
    return entry;
}

class TRecordedHandles : public TKernelAccess {
public:
    std::vector<SYSTEM_HANDLE_TABLE_ENTRY_INFO> Table;
    std::map<ULONG_PTR, std::u16string> Names;  // objects missing here are refused
    NTSTATUS Failure = STATUS_SUCCESS;          // answers every query with this when set
    size_t GrowthPerQuery = 0;                  // entries the table gains before each query
    // One element per query, added before a set Failure is returned, so failed attempts are
    // counted too.
    std::vector<ULONG> QueryLengths;
    // Addresses in the order asked, refused ones included.
    std::vector<ULONG_PTR> NamesAsked;
    int OddByte = 0;  // added to every name reply's byte count

    NTSTATUS QueryProcessHandles(DWORD, void* buffer, ULONG length, ULONG* returnLength) override
    {
        QueryLengths.push_back(length);
        if (Failure != STATUS_SUCCESS) return Failure;
        for (size_t i = 0; i < GrowthPerQuery; ++i)
            Table.push_back(Entry(999, ULONG(Table.size()), 1, 0));
        const size_t needed = offsetof(SYSTEM_HANDLE_INFORMATION, Handles) +
                              Table.size() * sizeof(SYSTEM_HANDLE_TABLE_ENTRY_INFO);
        if (returnLength) *returnLength = static_cast<ULONG>(needed);
        if (length < needed) return STATUS_INFO_LENGTH_MISMATCH;
        auto* info = static_cast<SYSTEM_HANDLE_INFORMATION*>(buffer);
        info->NumberOfHandles = Table.size();
        std::memcpy(info->Handles, Table.data(),
                    Table.size() * sizeof(SYSTEM_HANDLE_TABLE_ENTRY_INFO));
        return STATUS_SUCCESS;
    }

    bool DeviceRequest(HANDLE, DWORD code, void* input, DWORD inputBytes, void* output,
                       DWORD outputBytes, DWORD& bytesReturned) override
    {
        bytesReturned = 0;
        if (code != IOCTL_QUERY_OBJECT_NAME || inputBytes < sizeof(KVO_OBJECT_NAME_REQUEST))
            return false;
        KVO_OBJECT_NAME_REQUEST request;
        std::memcpy(&request, input, sizeof request);
        NamesAsked.push_back(request.Object);
        const auto found = Names.find(request.Object);
        if (found == Names.end()) return false;
        const size_t bytes = std::min<size_t>(found->second.size() * 2 + OddByte, outputBytes);
        std::memcpy(output, found->second.data(), std::min(bytes, found->second.size() * 2));
        bytesReturned = static_cast<DWORD>(bytes);
        return true;
    }
};

HANDLE OpenDevice()
{
    return reinterpret_cast<HANDLE>(0x1234);
}

std::vector<TProcessInfo> Processes(std::initializer_list<DWORD> pids)
{
    std::vector<TProcessInfo> processes;
    for (DWORD pid : pids) processes.emplace_back(pid);
    return processes;
}

std::vector<AnsiString> Captions(const TCustomListView& list)
{
    std::vector<AnsiString> captions;
    for (int i = 0; i < list.Items().Count(); ++i) captions.push_back(list.Items()[i]->Caption());
    return captions;
}

}  // namespace

TEST(HandleTable, TypeNamesOfEachSystem)
{
    ASSERT_EQ(HandleTypeImageCount(TSystemTables::NT4), 24);
    ASSERT_EQ(HandleTypeImageCount(TSystemTables::W2K), 27);
    ASSERT_EQ(HandleTypeImageCount(TSystemTables::Linux), int(LINUX_OBJECT_TYPE_COUNT));
    struct Case {
        unsigned Number;
        const char* NT4;
        const char* W2K;
    };
    const Case cases[] = {
        {0, "<Unknown type>", "<Unknown type>"},
        {1, "<Unknown type>", "<Unknown type>"},
        {2, "ObjDirectory", "ObjDirectory"},
        {3, "SymbolicLink", "SymbolicLink"},
        {4, "Token", "Token"},
        {5, "Process", "Process"},
        {6, "Thread", "Thread"},
        {7, "Event", "<Unknown type>"},
        {8, "<Unknown type>", "Event"},
        {9, "Mutex", "<Unknown type>"},
        {10, "Semaphore", "Mutex"},
        {11, "Timer", "<Unknown type>"},
        {12, "<Unknown type>", "Semaphore"},
        {13, "WindowStation", "Timer"},
        {14, "Desktop", "<Unknown type>"},
        {15, "Section", "WindowStation"},
        {16, "Key", "Desktop"},
        {17, "Port", "Section"},
        {18, "Adapter", "Key"},
        {19, "<Unknown type>", "Port"},
        {20, "Device", "WaitablePort"},
        {21, "Driver", "<Unknown type>"},
        {22, "IoCompletion", "<Unknown type>"},
        {23, "File", "<Unknown type>"},
        {24, "<Unknown type>", "<Unknown type>"},
        {25, "<Unknown type>", "IoCompletion"},
        {26, "<Unknown type>", "File"},
        {27, "<Unknown type>", "<Unknown type>"},
        {30, "<Unknown type>", "<Unknown type>"},
        {255, "<Unknown type>", "<Unknown type>"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(ObjectTypeNameIn(TSystemTables::NT4, c.Number), c.NT4) << c.Number;
        EXPECT_STREQ(ObjectTypeNameIn(TSystemTables::W2K, c.Number), c.W2K) << c.Number;
    }
    TPHandle handle;
    handle.ObjectType = 7;
    EXPECT_EQ(ObjectTypeName(handle, TSystemTables::NT4), "Event");
    EXPECT_EQ(ObjectTypeName(handle, TSystemTables::W2K), "<Unknown type>");
}

TEST(HandleTable, LinuxTypesNameEveryDescriptorKind)
{
    struct Case {
        BYTE Number;
        const char* Name;
    };
    const Case cases[] = {
        {LINUX_OBJECT_TYPE_UNKNOWN, "<Unknown type>"},
        {LINUX_OBJECT_TYPE_FILE, "File"},
        {LINUX_OBJECT_TYPE_DIRECTORY, "Directory"},
        {LINUX_OBJECT_TYPE_CHAR_DEVICE, "CharDevice"},
        {LINUX_OBJECT_TYPE_BLOCK_DEVICE, "BlockDevice"},
        {LINUX_OBJECT_TYPE_PIPE, "Pipe"},
        {LINUX_OBJECT_TYPE_SOCKET, "Socket"},
        {LINUX_OBJECT_TYPE_EVENTFD, "EventFd"},
        {LINUX_OBJECT_TYPE_EPOLL, "EventPoll"},
        {LINUX_OBJECT_TYPE_TIMERFD, "TimerFd"},
        {LINUX_OBJECT_TYPE_SIGNALFD, "SignalFd"},
        {LINUX_OBJECT_TYPE_INOTIFY, "Inotify"},
        {LINUX_OBJECT_TYPE_PIDFD, "PidFd"},
        {LINUX_OBJECT_TYPE_ANON_OTHER, "AnonInode"},
        {LINUX_OBJECT_TYPE_COUNT, "<Unknown type>"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(ObjectTypeNameIn(TSystemTables::Linux, c.Number), c.Name) << int(c.Number);
}

TEST(HandleTable, EachListHasOnePicturePerTypeNumber)
{
    // A type number is used directly as the picture's index, so unknown types need a picture as
    // well. Leaving one out would shift all later pictures by one.
    for (TSystemTables tables : {TSystemTables::NT4, TSystemTables::W2K, TSystemTables::Linux}) {
        TImageList images(nullptr);
        AddHandleTypeImages(images, tables);
        ASSERT_EQ(images.Count(), HandleTypeImageCount(tables));
        for (int i = 0; i < images.Count(); ++i) {
            EXPECT_NE(images.Entry(i).Stock, spNone) << i;
            EXPECT_EQ(images.Entry(i).Name, ObjectTypeNameIn(tables, unsigned(i))) << i;
        }
    }
    // The loop above proves that pictures exist and carry the right names; these spot checks prove
    // that the picture itself fits the type.
    TImageList nt4(nullptr);
    AddHandleTypeImages(nt4, TSystemTables::NT4);
    EXPECT_EQ(nt4.Entry(23).Stock, spHandleFile);
    EXPECT_EQ(nt4.Entry(7).Stock, spHandleEvent);
    TImageList linux(nullptr);
    AddHandleTypeImages(linux, TSystemTables::Linux);
    EXPECT_EQ(linux.Entry(LINUX_OBJECT_TYPE_PIPE).Stock, spHandlePipe);
    EXPECT_EQ(linux.Entry(LINUX_OBJECT_TYPE_SOCKET).Stock, spHandleSocket);
}

TEST(HandleTable, TableChoiceByVersion)
{
    struct Case {
        DWORD Major;
        DWORD Platform;
        TSystemTables Names;
    };
    // The platform is decided before the major number: 5 gives W2K on NT but Linux on Linux. A
    // major of 6 on NT falls back to the NT4 names.
    const Case cases[] = {
        {4, VER_PLATFORM_WIN32_NT, TSystemTables::NT4},
        {5, VER_PLATFORM_WIN32_NT, TSystemTables::W2K},
        {6, VER_PLATFORM_WIN32_NT, TSystemTables::NT4},
        {5, VER_PLATFORM_LINUX, TSystemTables::Linux},
        {6, VER_PLATFORM_LINUX, TSystemTables::Linux},
    };
    for (const Case& c : cases) {
        OSVERSIONINFOA version{};
        version.dwMajorVersion = c.Major;
        version.dwPlatformId = c.Platform;
        EXPECT_EQ(NameTablesFor(version), c.Names) << c.Major;
    }
    // The first argument is laid out as GetVersion returns it, with the major number in the lowest
    // byte: 0x0A280004 is major 4 and 0x23F00206 is major 6. For major 6 the pictures come from
    // W2K although the names above come from NT4, so the two choices can't be merged without
    // changing results.
    EXPECT_EQ(HandleImagesFor(0x0A280004, false), TSystemTables::NT4);
    EXPECT_EQ(HandleImagesFor(0x08930005, false), TSystemTables::W2K);
    EXPECT_EQ(HandleImagesFor(0x23F00206, false), TSystemTables::W2K);
    EXPECT_EQ(HandleImagesFor(0x00000004, true), TSystemTables::Linux);
    EXPECT_EQ(RunningNameTables(), TSystemTables::Linux);
    EXPECT_EQ(RunningHandleImages(), TSystemTables::Linux);
}

TEST(HandleTable, BufferGrowsUntilTheTableFits)
{
    TRecordedHandles kernel;
    // More than the first buffer holds (and far more than a fixed 100,000 bytes would).
    const ULONG count = InitialHandleBufferBytes / sizeof(SYSTEM_HANDLE_TABLE_ENTRY_INFO) + 5000;
    // Handle values run 4, 8, 12 and so on to 4 * count, and each object gets its own address and
    // a name, since an entry without a name would be dropped and spoil the count.
    for (ULONG i = 0; i < count; ++i) {
        kernel.Table.push_back(Entry(42, 4 * (i + 1), 1, 0x10000 + i));
        kernel.Names[0x10000 + i] = u"/tmp/file";
    }
    std::vector<TProcessInfo> processes = Processes({42});
    ReadProcessHandles(OpenDevice(), processes[0], kernel);
    EXPECT_EQ(processes[0].Handles.size(), count);
    // Exactly two queries: the first is refused and tells the size needed, and the second must
    // already be large enough.
    ASSERT_EQ(kernel.QueryLengths.size(), 2u);
    EXPECT_EQ(kernel.QueryLengths[0], InitialHandleBufferBytes);
    // The last entry shows that the end of the table was read and that its handle value was not
    // cut to 16 bits.
    EXPECT_EQ(processes[0].Handles.back().HandleValue, 4 * count) << "descriptors past 65535";
}

TEST(HandleTable, ATableThatGrowsBetweenQueriesIsStillRead)
{
    TRecordedHandles kernel;
    // Retrying with exactly the size last reported would always fall 3000 entries short, so the
    // reader has to leave spare room for growth.
    kernel.GrowthPerQuery = 3000;  // outgrows the last answer before each query
    kernel.Table.push_back(Entry(42, 4, 1, 0x10));
    kernel.Names[0x10] = u"/etc/passwd";
    std::vector<TProcessInfo> processes = Processes({42});
    ReadProcessHandles(OpenDevice(), processes[0], kernel);
    // The added entries are in the table that was read but belong to another process, so just the
    // one record remains.
    ASSERT_EQ(processes[0].Handles.size(), 1u);
    EXPECT_EQ(processes[0].Handles[0].ObjectName, "/etc/passwd");
}

TEST(HandleTable, AFailedQueryShowsNoHandlesAndIsTriedAgain)
{
    for (NTSTATUS failure : {STATUS_ACCESS_DENIED, STATUS_INVALID_INFO_CLASS}) {
        TRecordedHandles kernel;
        kernel.Table.push_back(Entry(42, 4, 1, 0x10));
        kernel.Names[0x10] = u"x";
        kernel.Failure = failure;
        std::vector<TProcessInfo> processes = Processes({42});
        EXPECT_FALSE(ReadProcessHandles(OpenDevice(), processes[0], kernel));
        EXPECT_TRUE(processes[0].Handles.empty());
        EXPECT_EQ(kernel.QueryLengths.size(), 1u);
        kernel.Failure = STATUS_SUCCESS;
        EXPECT_TRUE(ReadProcessHandles(OpenDevice(), processes[0], kernel));
        EXPECT_EQ(processes[0].Handles.size(), 1u);
    }
}

TEST(HandleTable, ATableThatNeverFitsIsGivenUp)
{
    // A table that always claims to need more than it was offered.
    class TEndless : public TRecordedHandles {
    public:
        NTSTATUS QueryProcessHandles(DWORD, void*, ULONG length, ULONG* needed) override
        {
            QueryLengths.push_back(length);
            *needed = length + 1;
            return STATUS_INFO_LENGTH_MISMATCH;
        }
    } kernel;
    std::vector<TProcessInfo> processes = Processes({42});
    ReadProcessHandles(OpenDevice(), processes[0], kernel);
    EXPECT_TRUE(processes[0].Handles.empty());
    EXPECT_LE(kernel.QueryLengths.size(), 16u);
    for (ULONG length : kernel.QueryLengths) EXPECT_LE(length, MaximumHandleBufferBytes);
}

TEST(HandleTable, TheWholeProcessIdIsCompared)
{
    TRecordedHandles kernel;
    // 0x10005, 0x20005 and 5 have the same low 16 bits. A comparison cut to 16 bits would give all
    // four entries to process 5.
    kernel.Table = {Entry(0x10005, 0x04, 1, 0x100), Entry(5, 0x08, 1, 0x200),
                    Entry(0x20005, 0x0C, 1, 0x300), Entry(5, 0x10, 1, 0x400)};
    kernel.Names = {{0x100, u"a"}, {0x200, u"b"}, {0x300, u"c"}, {0x400, u"d"}};
    std::vector<TProcessInfo> processes = Processes({5, 0x10005});

    ReadProcessHandles(OpenDevice(), processes[0], kernel);
    ASSERT_EQ(processes[0].Handles.size(), 2u);
    EXPECT_EQ(processes[0].Handles[0].ObjectName, "b");
    EXPECT_EQ(processes[0].Handles[1].ObjectName, "d");

    ReadProcessHandles(OpenDevice(), processes[1], kernel);
    ASSERT_EQ(processes[1].Handles.size(), 1u);
    EXPECT_EQ(processes[1].Handles[0].ObjectName, "a");
    // The record is shared by both reads, so the order shows process 5 first and then 0x10005.
    // Object 0x300 is absent because its process was never read.
    EXPECT_EQ(kernel.NamesAsked, (std::vector<ULONG_PTR>{0x200, 0x400, 0x100}))
        << "only the process's own objects are named";
}

TEST(HandleTable, EntriesBecomeRecordsAndRefusedObjectsAreLeftOut)
{
    TRecordedHandles kernel;
    kernel.Table = {Entry(7, 0x04, LINUX_OBJECT_TYPE_FILE, 0x100),
                    Entry(7, 0x08, LINUX_OBJECT_TYPE_EVENTFD, 0x200),
                    Entry(7, 0x0C, LINUX_OBJECT_TYPE_FILE, 0x300)};
    // An empty name and a missing one differ: the first is a successful reply of 0 bytes and keeps
    // the handle, the second is a failed request and drops it.
    kernel.Names = {{0x100, u"/tmp/a"}, {0x200, u""}};  // 0x300 is refused
    std::vector<TProcessInfo> processes = Processes({7});
    ReadProcessHandles(OpenDevice(), processes[0], kernel);
    ASSERT_EQ(processes[0].Handles.size(), 2u);
    const TPHandle& file = processes[0].Handles[0];
    EXPECT_EQ(file.ObjectName, "/tmp/a");
    EXPECT_EQ(file.ObjectType, LINUX_OBJECT_TYPE_FILE);
    EXPECT_EQ(file.HandleFlags, HANDLE_FLAG_INHERITABLE_ENTRY);
    EXPECT_EQ(file.GrantedAccess, 0x001F0003u);
    EXPECT_EQ(file.HandleValue, 4u);
    EXPECT_EQ(file.ObjectAddress, 0x100u);
    EXPECT_EQ(processes[0].Handles[1].ObjectName, "");  // named with 0 bytes: unnamed
}

TEST(HandleTable, NamesAreConvertedFromUtf16)
{
    const char16_t pair[] = {0xD83D, 0xDE00};  // U+1F600
    struct Case {
        std::u16string Wide;
        const char* Ansi;
    };
    const Case cases[] = {
        {u"/tmp/plain", "/tmp/plain"},
        {u"/tmp/gr\u00FC\u00DF", "/tmp/gr\xC3\xBC\xC3\x9F"},
        {u"\u20AC", "\xE2\x82\xAC"},
        {std::u16string(pair, 2), "\xF0\x9F\x98\x80"},
        {std::u16string(pair, 1), "\xEF\xBF\xBD"},  // a pair cut in half
        {std::u16string(1, char16_t(0xDC00)) + u"x", "\xEF\xBF\xBDx"},
        {u"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(WideToAnsi(c.Wide.data(), c.Wide.size()), c.Ansi);

    // A reply of an odd byte count gives its whole code units only.
    TRecordedHandles kernel;
    kernel.Table = {Entry(7, 4, 1, 0x100)};
    kernel.Names = {{0x100, u"abc"}};
    kernel.OddByte = 1;
    std::vector<TProcessInfo> processes = Processes({7});
    ReadProcessHandles(OpenDevice(), processes[0], kernel);
    ASSERT_EQ(processes[0].Handles.size(), 1u);
    EXPECT_EQ(processes[0].Handles[0].ObjectName, "abc");
}

TEST(HandleTable, RowsShowValueTypeAndNameWithTheTypePicture)
{
    TPHandle handle;
    handle.HandleValue = 0x4;
    handle.ObjectType = 23;
    handle.ObjectName = "\\Device\\HarddiskVolume1\\WINNT\\win.ini";
    const TTableRow row = HandleRow(handle, TSystemTables::NT4);
    // The value is shown in hexadecimal, padded to at least four digits but never shortened: 0x4
    // gives 0004, 0xA4 gives 00A4 and 0x12345 keeps all five digits.
    EXPECT_EQ(row.Caption, "0004");
    EXPECT_EQ(row.SubItems, (std::vector<AnsiString>{"File", handle.ObjectName}));
    EXPECT_EQ(row.ImageIndex, 23);
    handle.HandleValue = 0xA4;
    EXPECT_EQ(HandleRow(handle, TSystemTables::NT4).Caption, "00A4");
    handle.HandleValue = 0x12345;
    EXPECT_EQ(HandleRow(handle, TSystemTables::NT4).Caption, "12345");
}

class HandlesTab : public ::testing::Test {
protected:
    HandlesTab() : List(nullptr), ShowUnnamed(nullptr)
    {
        Kernel.Table = {Entry(7, 0x03, LINUX_OBJECT_TYPE_FILE, 0x100),
                        Entry(7, 0x04, LINUX_OBJECT_TYPE_EVENTFD, 0x200),
                        Entry(7, 0x05, LINUX_OBJECT_TYPE_PIPE, 0x300),
                        Entry(9, 0x03, LINUX_OBJECT_TYPE_EVENTFD, 0x400)};
        Kernel.Names = {{0x100, u"/tmp/known"}, {0x200, u""}, {0x300, u"pipe:[77]"}, {0x400, u""}};
    }
    void Fill(int row, bool driverAvailable = true)
    {
        FillHandlesTab(&List, &ShowUnnamed, driverAvailable, OpenDevice(), Processes, row, Kernel);
    }
    void Click()
    {
        chkShowUnnamedClick(&List, &ShowUnnamed, true, OpenDevice(), Processes, Kernel);
    }

    TRecordedHandles Kernel;
    // The member hides the helper function of the same name, so the call needs the leading colons.
    std::vector<TProcessInfo> Processes = ::Processes({7, 9});
    TListView List;
    TCheckBox ShowUnnamed;
};

TEST_F(HandlesTab, OnlyNamedHandlesUntilTheBoxIsTicked)
{
    Fill(0);
    EXPECT_EQ(Captions(List), (std::vector<AnsiString>{"0003", "0005"}));
    EXPECT_EQ(ShowUnnamed.Tag(), 0);
    ASSERT_EQ(List.Items()[1]->SubItems().Count(), 2);
    EXPECT_EQ(List.Items()[1]->SubItems().Get(0), "Pipe");
    EXPECT_EQ(List.Items()[1]->SubItems().Get(1), "pipe:[77]");
    EXPECT_EQ(List.Items()[1]->ImageIndex(), LINUX_OBJECT_TYPE_PIPE);
    EXPECT_EQ(List.Items()[1]->Data(), nullptr);

    // Setting the box does not redraw the list here; the handler has to be called afterwards.
    ShowUnnamed.SetChecked(true);
    Click();
    EXPECT_EQ(Captions(List), (std::vector<AnsiString>{"0003", "0004", "0005"}));
    EXPECT_EQ(List.Items()[1]->SubItems().Get(0), "EventFd");
    EXPECT_EQ(List.Items()[1]->SubItems().Get(1), "");

    ShowUnnamed.SetChecked(false);
    Click();
    EXPECT_EQ(Captions(List), (std::vector<AnsiString>{"0003", "0005"}));
    // Three drawings cost one query: the unnamed handle is kept in the record and only filtered
    // out of the list.
    EXPECT_EQ(Kernel.QueryLengths.size(), 1u) << "a filled list is served from the record";
}

TEST_F(HandlesTab, TheBoxRedrawsTheProcessLastShown)
{
    Fill(0);
    // With the list emptied first, rows left over from pid 7 can't be taken for rows of pid 9.
    List.Items().Clear();
    Fill(1);
    EXPECT_TRUE(Captions(List).empty());  // all of its handles are unnamed
    EXPECT_EQ(ShowUnnamed.Tag(), 1);
    ShowUnnamed.SetChecked(true);
    Click();
    EXPECT_EQ(Captions(List), (std::vector<AnsiString>{"0003"}));
    // Both processes have a handle 0003, but it is a File in pid 7, so the type proves that pid 9
    // was redrawn.
    EXPECT_EQ(List.Items()[0]->SubItems().Get(0), "EventFd");
}

TEST_F(HandlesTab, NothingWithoutTheDriver)
{
    Fill(0, false);
    EXPECT_TRUE(Captions(List).empty());
    // The table must not even be asked for, although the recorder would have answered.
    EXPECT_TRUE(Kernel.QueryLengths.empty());
    EXPECT_TRUE(Processes[0].Handles.empty());
}
