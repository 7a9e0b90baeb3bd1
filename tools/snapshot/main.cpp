// vantorel-snapshot: prints what the snapshot layer knows of the live machine as tables.
#include <cstdio>

#include "platform/ProcessHelpers.h"
#include "program/kernel/DriverControl.h"
#include "tools/snapshot/SnapshotCommands.h"
#include "tools/snapshot/StdioStream.h"

int main(int argc, char** argv)
{
    std::vector<AnsiString> args(argv + 1, argv + argc);
    // As the viewer does at its start: on NT the privilege is held but off, and without it
    // neither other users' processes nor the helper's device open.
    EnableDebugPrivilege();
    TLocalPSAPI provider;
    // The stream below buffers what the command writes; stdout's own buffer would only copy it
    // once more.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    TStdioStreamBuf outBuffer(stdout);
    TStdioStreamBuf errBuffer(stderr);
    std::ostream out(&outBuffer);
    std::ostream err(&errBuffer);
    err.setf(std::ios::unitbuf);  // each message as it is made, as stderr itself does
    int status = RunSnapshotCommand(provider, args, out, err, OwnDriverPath());
    out.flush();
    err.flush();
    return status;
}
