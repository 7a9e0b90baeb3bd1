#include "program/sysinfo/ProcessProperties.h"

#include <cstring>

#include "platform/rtl/Classes.h"
#include "platform/ProcessHelpers.h"

const char* const CannotGetProcessOwner = "<cannot get process owner>";
const char* const CannotGetProcessCommandLine = "<cannot get process command line>";

namespace {

// One block read of the environment; a string cut by it is kept as the last line.
constexpr DWORD EnvironmentBytes = 8192;
// The command line is read into this many bytes, the last always 0: at most 399 characters.
constexpr DWORD CommandLineBytes = 400;
// The longest owner, 99 + 1 + 99 characters and the terminating zero, fits.
constexpr DWORD OwnerBytes = 256;

}  // namespace

const TProcessPropertyReaders& SystemPropertyReaders()
{
    // Filled by position, so the order must match the fields of TProcessPropertyReaders. Owner and
    // CommandLine have the same signature, so swapping those two would still compile.
    static const TProcessPropertyReaders readers = {
        GetProcessOwner,         GetProcessBasicInfo,    ReadProcessEnvironment,
        GetProcessHardErrorMode, GetProcessCreationTime, GetProcessCommandLine,
    };
    return readers;
}

void GatherProcessProperties(HANDLE process, TProcessProperties& properties,
                             const TProcessPropertyReaders& readers)
{
    char owner[OwnerBytes] = {};
    if (readers.Owner(process, owner, OwnerBytes)) {
        owner[OwnerBytes - 1] = 0;
        properties.Owner = owner;
    } else {
        properties.Owner = CannotGetProcessOwner;
    }

    DWORD parentPid = 0;
    DWORD_PTR environmentAddress = 0;
    const bool haveBasicInfo = readers.BasicInfo(process, parentPid, environmentAddress);
    properties.ParentPid = haveBasicInfo ? parentPid : 0;
    properties.PebAddress = haveBasicInfo ? environmentAddress : 0;

    if (haveBasicInfo) {
        std::vector<AnsiString> strings;
        if (readers.Environment(process, properties.PebAddress, EnvironmentBytes, strings)) {
            properties.Environment = LinesText(strings);
            properties.EnvironmentStrings = strings;
        }
    }

    DWORD mode = 0;
    if (readers.HardErrorMode(process, mode)) properties.HardErrorMode = mode;

    LONGLONG creationTime = 0;
    if (readers.CreationTime(process, creationTime)) properties.CreationTime = creationTime;

    // One character more than is kept is asked for: when it comes, the line was cut.
    char commandLine[CommandLineBytes + 1] = {};
    const bool haveCommandLine = readers.CommandLine(process, commandLine, CommandLineBytes + 1);
    commandLine[CommandLineBytes] = 0;
    properties.CmdLineCut =
        haveCommandLine && strnlen(commandLine, CommandLineBytes) == CommandLineBytes;
    commandLine[CommandLineBytes - 1] = 0;
    if (haveCommandLine)
        properties.CmdLine = commandLine;
    else
        properties.CmdLine = CannotGetProcessCommandLine;
}
