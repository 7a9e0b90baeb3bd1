// vantorel-snapshot: prints what the snapshot layer knows of the live machine as tables.
#include <iostream>

#include "program/kernel/DriverControl.h"
#include "tools/snapshot/SnapshotCommands.h"

int main(int argc, char** argv)
{
    std::ios::sync_with_stdio(false);
    std::vector<AnsiString> args(argv + 1, argv + argc);
    TLocalPSAPI provider;
    return RunSnapshotCommand(provider, args, std::cout, std::cerr, OwnDriverPath());
}
