// GetFileVersionInfoSizeA, GetFileVersionInfoA and VerQueryValueA over our own version block.
#include "platform/linux/VersionInfo.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Win32.h"
#include "platform/linux/VersionInfoBlock.h"
#include "platform/linux/VersionInfoSource.h"

namespace {

// The callers ask for the size and then for the block of the same file; the block built for
// the size is kept for that one next read, so that the file is looked at once.
struct PendingBlock {
    std::mutex lock;
    std::string path;
    std::vector<uint8_t> block;
};

PendingBlock& Pending() {
    static PendingBlock pending;
    return pending;
}

bool MakeBlock(const std::string& path, std::vector<uint8_t>& block) {
    vlinux::VersionInfoContent content;
    if (!vlinux::SystemFileVersionSource().Describe(path, content)) {
        SetLastError(static_cast<DWORD>(errno));
        return false;
    }
    block = vlinux::BuildVersionBlock(content);
    return true;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
    if (handle != nullptr) *handle = 0;
    if (fileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::vector<uint8_t> block;
    if (!MakeBlock(fileName, block)) return 0;
    const auto size = static_cast<DWORD>(block.size());
    PendingBlock& pending = Pending();
    std::lock_guard<std::mutex> guard(pending.lock);
    pending.path = fileName;
    pending.block = std::move(block);
    return size;
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD length, LPVOID data) {
    if (fileName == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<uint8_t> block;
    {
        PendingBlock& pending = Pending();
        std::lock_guard<std::mutex> guard(pending.lock);
        if (pending.path == fileName) {
            block.swap(pending.block);
            pending.path.clear();
        }
    }
    if (block.empty() && !MakeBlock(fileName, block)) return FALSE;
    if (length < vlinux::kVersionBlockHeaderSize) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // A short buffer gets the block's beginning, and the copy's header says how much of it
    // there is, so that VerQueryValueA never reads past the caller's buffer.
    const DWORD copied = length < block.size() ? length : static_cast<DWORD>(block.size());
    std::memcpy(data, block.data(), copied);
    std::memcpy(static_cast<uint8_t*>(data) + vlinux::kVersionBlockSizeOffset, &copied,
                sizeof copied);
    return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length) {
    if (block == nullptr || subBlock == nullptr || buffer == nullptr) return FALSE;
    const void* value = nullptr;
    uint32_t size = 0;
    if (!vlinux::QueryVersionBlock(block, subBlock, &value, &size)) return FALSE;
    *buffer = const_cast<void*>(value);
    if (length != nullptr) *length = size;
    return TRUE;
}
