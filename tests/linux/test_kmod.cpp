// Kernel module files through libkmod, over the module tree in fixtures/kmod (made by its
// make-fixture.sh: tiny ELF files with a .modinfo section and the depmod index).
#include <gtest/gtest.h>

#include <string>

#include "platform/linux/KernelModules.h"

namespace {

const std::string kModules = std::string(VT_FIXTURES) + "/kmod/lib/modules/6.0.0-vt";

TEST(KernelModules, FindsALoadedModulesFileByName)
{
    const struct {
        const char* name;
        const char* file;  // under kModules; nullptr: no file
    } cases[] = {
        {"vtdemo", "/kernel/drivers/misc/vtdemo.ko"},
        {"vtxz", "/kernel/drivers/misc/vtxz.ko.xz"},
        {"vtzst", "/kernel/drivers/misc/vtzst.ko.zst"},
        {"vtquiet", "/kernel/fs/vtquiet.ko"},
        {"vtbuiltin", nullptr},  // built into the kernel
        {"nosuchmodule", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        std::string path = "unchanged";
        const bool found = vlinux::FindKernelModuleFile(c.name, path, kModules);
        EXPECT_EQ(found, c.file != nullptr) << c.name;
        EXPECT_EQ(path, c.file ? kModules + c.file : "unchanged") << c.name;
    }
}

TEST(KernelModules, ReadsTheModinfoDescription)
{
    const struct {
        const char* file;
        const char* description;  // nullptr: none
    } cases[] = {
        {"/kernel/drivers/misc/vtdemo.ko", "Vantorel demo driver"},
        {"/kernel/drivers/misc/vtxz.ko.xz", "Demo driver packed with xz"},
        {"/kernel/drivers/misc/vtzst.ko.zst", "Demo driver packed with zstd"},
        {"/kernel/fs/vtquiet.ko", nullptr},  // a module without a description
        {"/modules.dep", nullptr},           // no ELF file
        {"/kernel/fs/missing.ko", nullptr},
    };
    for (const auto& c : cases) {
        std::string description = "unchanged";
        const bool found = vlinux::KernelModuleDescription(kModules + c.file, description);
        EXPECT_EQ(found, c.description != nullptr) << c.file;
        EXPECT_EQ(description, c.description ? c.description : "unchanged") << c.file;
    }
}

TEST(KernelModules, RunningKernelsFolder)
{
    const std::string dir = vlinux::RunningKernelModulesDir();
    EXPECT_EQ(dir.rfind("/lib/modules/", 0), 0u);
    EXPECT_GT(dir.size(), std::string("/lib/modules/").size());
}

}  // namespace
