// The test program, which is also the child its tests start: with --wait it only waits until its
// parent closes its standard input, so that the parent can read its properties meanwhile.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/Win32.h"

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--wait") == 0) {
        char byte;
        DWORD read = 0;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr) && read != 0) {
        }
        return 0;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
