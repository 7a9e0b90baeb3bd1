#include "platform/linux/VersionInfoBlock.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "platform/Win32.h"

namespace vlinux {

namespace {

size_t Padded(size_t n) { return (n + 3) & ~size_t(3); }

void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); }

uint32_t GetWord(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void AddEntry(std::vector<uint8_t>& out, const std::string& key, const void* value, size_t size) {
    const size_t at = out.size();
    const size_t keySize = key.size() + 1;
    // The zero fill supplies the padding bytes. The translation entry has a 25-byte key with its
    // NUL and a 4-byte value, so it takes 8 + 28 + 4 = 40 bytes.
    out.resize(at + 8 + Padded(keySize) + Padded(size), 0);
    PutWord(out, at, static_cast<uint32_t>(keySize));
    PutWord(out, at + 4, static_cast<uint32_t>(size));
    std::memcpy(&out[at + 8], key.c_str(), keySize);
    if (size > 0) std::memcpy(&out[at + 8 + Padded(keySize)], value, size);
}

}  // namespace

std::vector<uint8_t> BuildVersionBlock(const VersionInfoContent& content) {
    std::vector<uint8_t> out(kVersionBlockHeaderSize, 0);
    std::memcpy(out.data(), kVersionBlockMagic, 4);
    uint32_t count = 0;

    const uint16_t translation[2] = {kVersionLanguage, kVersionCodePage};
    AddEntry(out, "\\VarFileInfo\\Translation", translation, sizeof translation);
    ++count;

    char key[64];
    std::snprintf(key, sizeof key, "\\StringFileInfo\\%04X%04X\\FileDescription",
                  unsigned(kVersionLanguage), unsigned(kVersionCodePage));
    // The extra byte stores the NUL, without which QueryVersionBlock refuses a string value.
    AddEntry(out, key, content.Description.c_str(), content.Description.size() + 1);
    ++count;

    // Without a file version there is no "\" entry, and a query for that key fails.
    if (content.HasFileVersion) {
        VS_FIXEDFILEINFO fixed{};
        fixed.dwSignature = 0xFEEF04BD;
        fixed.dwStrucVersion = 0x00010000;
        // Each half holds two 16-bit numbers: major 1 and minor 2 give 0x00010002.
        fixed.dwFileVersionMS = DWORD(content.Major) << 16 | content.Minor;
        fixed.dwFileVersionLS = DWORD(content.Release) << 16 | content.Build;
        fixed.dwProductVersionMS = fixed.dwFileVersionMS;
        fixed.dwProductVersionLS = fixed.dwFileVersionLS;
        AddEntry(out, "\\", &fixed, sizeof fixed);
        ++count;
    }

    PutWord(out, kVersionBlockSizeOffset, static_cast<uint32_t>(out.size()));
    PutWord(out, 8, count);
    return out;
}

bool QueryVersionBlock(const void* block, const char* key, const void** value, uint32_t* size) {
    if (block == nullptr || key == nullptr) return false;
    const auto* bytes = static_cast<const uint8_t*>(block);
    // The magic and the size field are read before any length is known, so the caller must supply
    // at least those 8 bytes.
    if (std::memcmp(bytes, kVersionBlockMagic, 4) != 0) return false;
    const size_t total = GetWord(bytes + kVersionBlockSizeOffset);
    if (total < kVersionBlockHeaderSize) return false;
    const uint32_t count = GetWord(bytes + 8);
    size_t pos = kVersionBlockHeaderSize;
    for (uint32_t i = 0; i < count; ++i) {
        // pos never passes total, so this subtraction cannot wrap.
        if (total - pos < 8) return false;
        const size_t keySize = GetWord(bytes + pos);
        const size_t valueSize = GetWord(bytes + pos + 4);
        const size_t keyAt = pos + 8;
        if (keySize == 0 || keySize > total - keyAt) return false;
        const size_t valueAt = keyAt + Padded(keySize);
        // Padding the key can push valueAt past the end, so that is tested before the subtraction.
        if (valueAt > total || valueSize > total - valueAt) return false;
        const char* entryKey = reinterpret_cast<const char*>(bytes + keyAt);
        // strcasecmp needs a key that ends within its stated size.
        if (entryKey[keySize - 1] != '\0') return false;
        if (strcasecmp(entryKey, key) == 0) {
            // A string must end inside the block, or its reader would run past it.
            if (strncasecmp(entryKey, "\\StringFileInfo\\", 16) == 0 &&
                (valueSize == 0 || bytes[valueAt + valueSize - 1] != '\0')) {
                return false;
            }
            if (value != nullptr) *value = bytes + valueAt;
            if (size != nullptr) *size = static_cast<uint32_t>(valueSize);
            return true;
        }
        // Checked only when moving on, so a matching entry is returned even if the padding after
        // its value was cut off.
        const size_t next = valueAt + Padded(valueSize);
        if (next > total) return false;
        pos = next;
    }
    return false;
}

}  // namespace vlinux
