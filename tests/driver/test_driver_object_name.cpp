// Naming kernel objects by address: plausibility, file objects, cut names, faults.
#include "DriverFixture.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char16_t kEventName[] = u"\\BaseNamedObjects\\Evt";  // 21 units

TEST_F(DriverTest, ANamedObjectGivesItsNameAndKeepsItsReferenceCount)
{
    // Two references, one of them backed by a handle. The final count of 2 shows that the
    // reference taken for the request was given back.
    PVOID event = ntk::CreateObject(32, kEventName, 2, 1);
    ntk::Completion c = QueryName(event);
    EXPECT_EQ(c.Status, STATUS_SUCCESS);
    // The reply leaves out the terminator: 44 - 2 = 42 bytes for 21 units.
    EXPECT_EQ(c.Information, sizeof kEventName - 2);
    EXPECT_EQ(NameOf(c), kEventName);
    EXPECT_EQ(ntk::PointerCount(event), 2);
}

TEST_F(DriverTest, AnUnnamedObjectSucceedsWithNoBytes)
{
    PVOID anonymous = ntk::CreateObject(32);
    ntk::Completion c = QueryName(anonymous);
    EXPECT_EQ(c.Status, STATUS_SUCCESS);
    EXPECT_EQ(c.Information, 0u);
    EXPECT_EQ(ntk::PointerCount(anonymous), 1);
}

struct InputCase {
    ULONG InputLength;
    NTSTATUS Status;
};

// DriverTest is already a gtest fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class NameInput : public DriverTest, public ::testing::WithParamInterface<InputCase> {};

TEST_P(NameInput, NeedsOneWholeAddressAndIgnoresTheRest)
{
    PVOID event = ntk::CreateObject(32, kEventName);
    std::vector<unsigned char> input(32, 0xEE);  // bytes after the address are noise
    KVO_ADDRESS address = (KVO_ADDRESS)(ULONG_PTR)event;
    std::memcpy(input.data(), &address, sizeof address);

    ntk::Completion c = Control(IOCTL_QUERY_OBJECT_NAME, input.data(), GetParam().InputLength,
                                KVO_NAME_CLIENT_BUFFER);
    EXPECT_EQ(c.Status, GetParam().Status);
    if (c.Status == STATUS_SUCCESS) {
        EXPECT_EQ(NameOf(c), kEventName);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, NameInput,
                         ::testing::Values(InputCase{0, STATUS_INVALID_PARAMETER},
                                           InputCase{3, STATUS_INVALID_PARAMETER},
                                           InputCase{sizeof(KVO_ADDRESS) - 1,
                                                     STATUS_INVALID_PARAMETER},
                                           InputCase{sizeof(KVO_ADDRESS), STATUS_SUCCESS},
                                           InputCase{2 * sizeof(KVO_ADDRESS), STATUS_SUCCESS}),
                         // Lengths coincide at some widths (3 is one short of a 32-bit address):
                         // the index keeps every name apart.
                         [](const auto& info) {
                             return "Case" + std::to_string(info.index) + "Input" +
                                    std::to_string(info.param.InputLength);
                         });

struct CutCase {
    ULONG OutputLength;
    ULONG_PTR Bytes;
};

class NameCut : public DriverTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(NameCut, ALongerNameIsCutToTheRoomAndSucceeds)
{
    const std::u16string name = u"\\BaseNamedObjects\\ab";  // 20 units, 40 bytes
    PVOID event = ntk::CreateObject(32, name.c_str());
    ntk::Completion c = QueryName(event, GetParam().OutputLength);
    EXPECT_EQ(c.Status, STATUS_SUCCESS);
    EXPECT_EQ(c.Information, GetParam().Bytes);
    EXPECT_TRUE(c.Output.empty() ||
                std::memcmp(c.Output.data(), name.data(), c.Output.size()) == 0);
    EXPECT_EQ(ntk::PointerCount(event), 1);
}

// The cut is made in bytes, not in whole units: a room of 39 returns 19 units and the first half
// of the twentieth. No room at all still succeeds, and a room of 2048 returns only the name's 40
// bytes.
INSTANTIATE_TEST_SUITE_P(Rooms, NameCut,
                         ::testing::Values(CutCase{0, 0}, CutCase{10, 10}, CutCase{39, 39},
                                           CutCase{40, 40}, CutCase{2048, 40}),
                         [](const auto& info) {
                             return "Room" + std::to_string(info.param.OutputLength);
                         });

// Reference and handle counts at and beyond the bounds.
struct CountCase {
    LONG Pointers;
    LONG Handles;
    bool Plausible;
};

class Plausibility : public DriverTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(Plausibility, DecidesWhetherTheObjectIsNamed)
{
    const CountCase& c = GetParam();
    PVOID event = ntk::CreateObject(32, kEventName, c.Pointers, c.Handles);
    // The check is called directly first, then seen through the request, where an implausible
    // object must turn into an access-denied status.
    EXPECT_EQ(IsPlausibleObject(event), c.Plausible ? TRUE : FALSE);

    ntk::Completion reply = QueryName(event);
    EXPECT_EQ(reply.Status, c.Plausible ? STATUS_SUCCESS : STATUS_ACCESS_DENIED);
    // Holds for refused objects too: their count must come out untouched, even where it is 0 or
    // negative.
    EXPECT_EQ(ntk::PointerCount(event), c.Pointers);
}

// The accepted range is 1 to 500 pointers and 0 to 200 handles, with no more handles than
// pointers. The refused cases separate these rules: 501/0 breaks only the pointer bound, 300/201
// only the handle bound, and 3/4 is within both but has more handles than references.
INSTANTIATE_TEST_SUITE_P(Bounds, Plausibility,
                         ::testing::Values(CountCase{1, 0, true}, CountCase{1, 1, true},
                                           CountCase{500, 200, true}, CountCase{501, 0, false},
                                           CountCase{500, 201, false}, CountCase{300, 201, false},
                                           CountCase{0, 0, false}, CountCase{3, 4, false},
                                           CountCase{-1, 0, false}, CountCase{5, -1, false}),
                         [](const auto& info) {
                             // gtest test names may hold only letters, digits and underscores, so
                             // a minus sign is spelled out: -1 becomes Minus1.
                             auto number = [](LONG n) {
                                 return n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n);
                             };
                             return "Pointers" + number(info.param.Pointers) + "Handles" +
                                    number(info.param.Handles);
                         });

// File objects: the device's name and the object's own file name.
struct FileCase {
    const char* What;
    const char16_t* DeviceName;  // null: no device at all
    bool DeviceNamed;
    const char16_t* FileName;  // null: the file-name buffer is absent
    int FileNameBytes;         // -1: the file name's own length
    const char16_t* Expected;
};

class FileObjectName : public DriverTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FileObjectName, IsAssembledFromDeviceAndFileName)
{
    const FileCase& c = GetParam();
    PDEVICE_OBJECT volume = nullptr;
    if (c.DeviceName) volume = ntk::CreateDeviceObject(c.DeviceNamed ? c.DeviceName : nullptr);
    PFILE_OBJECT file = ntk::CreateFileObject(volume, c.FileName, c.FileNameBytes);

    ntk::Completion reply = QueryName(file);
    EXPECT_EQ(reply.Status, STATUS_SUCCESS);
    EXPECT_EQ(NameOf(reply), std::u16string(c.Expected));
    EXPECT_EQ(ntk::PointerCount(file), 1);
    if (volume) {
        EXPECT_EQ(ntk::PointerCount(volume), 1);
    }
}

const char16_t kVolume[] = u"\\Device\\HarddiskVolume1";

// A separator goes in unless the file name starts with a backslash, so an empty file name yields a
// trailing one, while an absent buffer adds nothing. Length wins over the terminator: 12 bytes are
// the 6 units of \WINNT, and 0 bytes count as empty. Without a device the result is empty whatever
// the file name says, but an unnamed device still lets the separator and file name through.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileObjectName,
    ::testing::Values(
        FileCase{"LeadingBackslash", kVolume, true, u"\\WINNT\\win.ini", -1,
                 u"\\Device\\HarddiskVolume1\\WINNT\\win.ini"},
        FileCase{"NoLeadingBackslash", kVolume, true, u"WINNT\\win.ini", -1,
                 u"\\Device\\HarddiskVolume1\\WINNT\\win.ini"},
        FileCase{"EmptyFileName", kVolume, true, u"", -1, u"\\Device\\HarddiskVolume1\\"},
        FileCase{"EmptyByItsLength", kVolume, true, u"\\WINNT", 0, u"\\Device\\HarddiskVolume1\\"},
        FileCase{"NoFileName", kVolume, true, nullptr, -1, u"\\Device\\HarddiskVolume1"},
        FileCase{"ByItsOwnLength", kVolume, true, u"\\WINNT\\win.ini", 12,
                 u"\\Device\\HarddiskVolume1\\WINNT"},
        FileCase{"NoDevice", nullptr, false, u"\\WINNT\\win.ini", -1, u""},
        FileCase{"UnnamedDevice", kVolume, false, u"pipe", -1, u"\\pipe"}),
    [](const auto& info) { return std::string(info.param.What); });

TEST_F(DriverTest, AFileObjectNameStaysWithinTheNameBudget)
{
    // The longest device name the object manager returns into 1,024 bytes, and a long file.
    const size_t deviceUnits = (KVO_NAME_QUERY_LENGTH - sizeof(OBJECT_NAME_INFORMATION)) / 2 - 1;
    std::u16string deviceName = u"\\Device\\" + std::u16string(deviceUnits - 8, u'd');
    std::u16string fileName = u"\\" + std::u16string(300, u'f');
    PFILE_OBJECT file =
        ntk::CreateFileObject(ntk::CreateDeviceObject(deviceName.c_str()), fileName.c_str());

    ntk::Completion reply = QueryName(file);
    EXPECT_EQ(reply.Status, STATUS_SUCCESS);
    // Device and file name together exceed the budget, so the reply must fill it exactly. The
    // budget is in bytes, hence the halving to get units for substr.
    EXPECT_EQ(reply.Information, KVO_NAME_BUDGET);
    EXPECT_EQ(NameOf(reply), (deviceName + fileName).substr(0, KVO_NAME_BUDGET / 2));

    // Also when only the separator still fits.
    std::u16string fullDevice = u"\\Device\\" + std::u16string(KVO_NAME_BUDGET / 2 - 9, u'e');
    // The prefix's 8 units and the filler's KVO_NAME_BUDGET / 2 - 9 leave one unit of the budget
    // free. The zero fill supplies the terminator, because the copy below leaves it out.
    KVO_NAME_BUFFER name = {};
    std::memcpy(name.Space, fullDevice.data(), fullDevice.size() * 2);
    ULONG bytes = 0;
    // An unnamed device leaves the planted name standing as the device part. As "tail" has no
    // leading backslash, the separator takes the last free unit and none of its letters fit.
    PDEVICE_OBJECT unnamed = ntk::CreateDeviceObject(nullptr);
    PFILE_OBJECT onUnnamed = ntk::CreateFileObject(unnamed, u"tail");
    ASSERT_EQ(KvoFileObjectName(onUnnamed, &name, &bytes), STATUS_SUCCESS);
    EXPECT_EQ(bytes, KVO_NAME_BUDGET);
    EXPECT_EQ(std::u16string(name.Space), fullDevice + u"\\");
}

// Statuses of the object manager come back as they are, with the reference released.
TEST_F(DriverTest, ObjectManagerFailuresAreTheRequestsStatus)
{
    PVOID event = ntk::CreateObject(32, kEventName);
    // Here the reference itself is refused, so nothing was taken and nothing may be released: the
    // count must stay at 1, not drop to 0.
    ntk::FailReference(event, STATUS_OBJECT_TYPE_MISMATCH);
    EXPECT_EQ(QueryName(event).Status, STATUS_OBJECT_TYPE_MISMATCH);
    EXPECT_EQ(ntk::PointerCount(event), 1);

    // This failure comes after the reference was taken, so a count of 1 now proves the release.
    // The new status also shows that the earlier planted failure is no longer in force.
    ntk::FailNameQuery(event, STATUS_INFO_LENGTH_MISMATCH);
    EXPECT_EQ(QueryName(event).Status, STATUS_INFO_LENGTH_MISMATCH);
    EXPECT_EQ(ntk::PointerCount(event), 1);

    PDEVICE_OBJECT volume = ntk::CreateDeviceObject(kVolume);
    PFILE_OBJECT file = ntk::CreateFileObject(volume, u"\\x");
    // The failure is planted on the volume, not on the file: the status met while naming the
    // device has to become the status of the file's request.
    ntk::FailNameQuery(volume, STATUS_INFO_LENGTH_MISMATCH);
    EXPECT_EQ(QueryName(file).Status, STATUS_INFO_LENGTH_MISMATCH);
    EXPECT_EQ(ntk::PointerCount(file), 1);

    // A name too long for the 1,024 bytes the object manager is told about.
    std::u16string longName(600, u'n');
    // 600 units are 1,200 bytes, more than the 1,024 on offer. Unlike a short caller's buffer,
    // which cuts the name, this fails the request.
    EXPECT_EQ(QueryName(ntk::CreateObject(32, longName.c_str())).Status,
              STATUS_INFO_LENGTH_MISMATCH);
}

// Addresses that are no object at all: the object manager faults on them.
class NotAnObject : public DriverTest, public ::testing::WithParamInterface<ULONG_PTR> {};

TEST_P(NotAnObject, IsRefusedAfterTheFault)
{
    int local = 0;
    // The value 1 is a marker, because a stack address is not known when the parameters are
    // listed. It stands for memory that can be read but holds no object.
    ULONG_PTR address = GetParam() == 1 ? (ULONG_PTR)&local : GetParam();
    EXPECT_EQ(QueryName((PVOID)address).Status, STATUS_ACCESS_DENIED);

    // The guard is left behind cleanly: the next request is served.
    PVOID event = ntk::CreateObject(32, kEventName);
    EXPECT_EQ(NameOf(QueryName(event)), kEventName);
}

// The last value is the start of the highest 4 KB page, as ~0 - 0xFFF clears the low 12 bits.
INSTANTIATE_TEST_SUITE_P(Addresses, NotAnObject,
                         ::testing::Values(ULONG_PTR(0), ULONG_PTR(0x10),
                                           ULONG_PTR(1) /* a stack address */,
                                           ~ULONG_PTR(0) - 0xFFF),
                         [](const auto& info) {
                             char text[32];
                             std::snprintf(text, sizeof text, "Address%llX",
                                           (unsigned long long)info.param);
                             // Without this the marker would be listed as Address1, an address the
                             // test never uses.
                             return info.param == 1 ? std::string("StackAddress")
                                                    : std::string(text);
                         });

// An address below system space is the caller's own memory: it is refused before the object
// manager sees it, even when a plausible object lies there (here: a real one, with system space
// moved above it, as a /3GB system moves it). So is an object whose header reaches below it.
struct RangeCase {
    const char* What;
    ptrdiff_t StartFromHeader;  // where system space starts, from the object header's address
    bool Served;
};

class SystemRange : public DriverTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(SystemRange, DecidesWhetherTheObjectIsLookedAt)
{
    PVOID event = ntk::CreateObject(32, kEventName, 2, 1);
    const char* header = (const char*)event - KVO_OBJECT_HEADER_BYTES;
    ntk::SetSystemRangeStart(header + GetParam().StartFromHeader);
    ntk::FailReference(event, STATUS_OBJECT_TYPE_MISMATCH);  // tells whether it was referenced
    ntk::Completion c = QueryName(event);
    if (GetParam().Served) {
        EXPECT_EQ(c.Status, STATUS_OBJECT_TYPE_MISMATCH);
    } else {
        EXPECT_EQ(c.Status, STATUS_ACCESS_DENIED);
        // No reference was asked for: the failure set above comes with the next request that
        // may look at the object.
        ntk::SetSystemRangeStart(header);
        EXPECT_EQ(QueryName(event).Status, STATUS_OBJECT_TYPE_MISMATCH);
    }
    EXPECT_EQ(ntk::PointerCount(event), 2);
}

INSTANTIATE_TEST_SUITE_P(Starts, SystemRange,
                         ::testing::Values(RangeCase{"AtTheHeader", 0, true},
                                           RangeCase{"BelowTheHeader", -0x1000, true},
                                           RangeCase{"OneAboveTheHeader", 1, false},
                                           RangeCase{"AtTheBody", KVO_OBJECT_HEADER_BYTES, false},
                                           RangeCase{"WellAboveTheObject", 0x10000, false}),
                         [](const auto& info) { return std::string(info.param.What); });

TEST_F(DriverTest, AFaultWhileNamingReleasesTheReference)
{
    // A file name whose buffer points nowhere: reading it faults in the processor.
    PFILE_OBJECT file = ntk::CreateFileObject(ntk::CreateDeviceObject(kVolume), u"\\x");
    // Only the pointer is changed after creation, so the length still promises two characters and
    // the buffer really is read.
    file->FileName.Buffer = (PWSTR)(ULONG_PTR)0x10;
    ntk::Completion c = QueryName(file);
    EXPECT_EQ(c.Status, STATUS_ACCESS_DENIED);
    EXPECT_EQ(c.Information, 0u);
    // The fault strikes after the object was referenced, so the way out of the guard must release
    // it as the normal path does.
    EXPECT_EQ(ntk::PointerCount(file), 1);

    // And the same request again, to show that the guard can be entered after a fault.
    EXPECT_EQ(QueryName(file).Status, STATUS_ACCESS_DENIED);
    EXPECT_EQ(ntk::PointerCount(file), 1);

    // A device pointer that leads to no object: the object manager faults on it.
    PFILE_OBJECT orphan = ntk::CreateFileObject(nullptr, u"\\x");
    // Planted by hand, as the file was created without a device. A null device pointer gives an
    // empty name and success; a bad one that is not null has to end in a refusal.
    orphan->DeviceObject = (PDEVICE_OBJECT)(ULONG_PTR)0x20;
    EXPECT_EQ(QueryName(orphan).Status, STATUS_ACCESS_DENIED);
    EXPECT_EQ(ntk::PointerCount(orphan), 1);
}

}  // namespace
