// The version block that GetFileVersionInfoA hands out on Linux, and its reader behind
// VerQueryValueA. Layout (native byte order, every part 4-aligned):
//   header:  "VTVB", uint32 total size in bytes (header included), uint32 entry count
//   entry:   uint32 key size (with its NUL), uint32 value size,
//            the NUL-terminated key padded to 4, the value padded to 4
// Keys are the Win32 ones ("\VarFileInfo\Translation", "\StringFileInfo\0409FDE9\FileDescription",
// "\"). The reader trusts nothing but the header's total size: a copy cut short carries the
// size that was copied, and every entry is checked against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vlinux {

// What a block says about a file.
struct VersionInfoContent {
    std::string Description;
    bool HasFileVersion = false;  // only our own binaries carry one
    uint16_t Major = 0;
    uint16_t Minor = 0;
    uint16_t Release = 0;
    uint16_t Build = 0;
};

// U.S. English, UTF-8: the descriptions are the system's UTF-8 texts.
constexpr uint16_t kVersionLanguage = 0x0409;
constexpr uint16_t kVersionCodePage = 65001;

constexpr char kVersionBlockMagic[4] = {'V', 'T', 'V', 'B'};
constexpr size_t kVersionBlockHeaderSize = 12;
constexpr size_t kVersionBlockSizeOffset = 4;

std::vector<uint8_t> BuildVersionBlock(const VersionInfoContent& content);

// Finds a key (compared without regard to ASCII case) in a block. value points into the block;
// size is the value's size in bytes (a string's includes its NUL).
bool QueryVersionBlock(const void* block, const char* key, const void** value, uint32_t* size);

}  // namespace vlinux
