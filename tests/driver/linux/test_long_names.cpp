// The helper names a descriptor by its whole path, up to 4,096 bytes: two files whose paths
// share their first 300 bytes get two names, each whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "tests/support/KernelFixtures.h"
#include "driver/linux/HelperRequests.h"
#include "platform/Win32.h"
#include "shared/KvoProtocol.h"

TEST(LongObjectNames, PathsOfUpTo4096BytesComeBackWhole)
{
    TTempFolder folder;
    const std::string process = folder / "proc/4243";
    MakeFolders(process + "/fd");
    const std::string stem = "/srv/" + std::string(295, 's') + "/";
    const std::string paths[] = {
        stem + std::string(4095 - stem.size() - 1, 'a') + "1",
        stem + std::string(4095 - stem.size() - 1, 'a') + "2",
        stem + "short",
    };
    for (size_t i = 0; i < std::size(paths); ++i)
        ASSERT_EQ(symlink(paths[i].c_str(), (process + "/fd/" + std::to_string(3 + i)).c_str()), 0);

    THelperSources sources;
    sources.ProcRoot = folder / "proc";
    sources.KcorePath = folder / "no-kcore";
    sources.KallsymsPath = folder / "no-kallsyms";
    THelperRequests helper(sources);
    for (size_t i = 0; i < std::size(paths); ++i) {
        const uint64_t reference = KvoObjectReference(4243, static_cast<uint32_t>(3 + i));
        const THelperReply reply =
            helper.Handle(IOCTL_QUERY_OBJECT_NAME, reinterpret_cast<const uint8_t*>(&reference),
                          sizeof reference, KVO_NAME_CLIENT_BUFFER);
        ASSERT_EQ(reply.Status, KVO_STATUS_SUCCESS);
        std::u16string name(reply.Output.size() / 2, u'\0');
        std::memcpy(&name[0], reply.Output.data(), name.size() * 2);
        EXPECT_EQ(name, std::u16string(paths[i].begin(), paths[i].end())) << i;
    }
}
