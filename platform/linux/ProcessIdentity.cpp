#include "platform/linux/ProcessIdentity.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/linux/TextScan.h"

namespace vlinux {

namespace {

// Field numbers as in proc(5), in the order the signature keeps them.
constexpr int kSignatureFields[] = {26, 27, 28, 48, 49, 50, 51};
constexpr int kParent = 4, kStartTime = 22, kStartCode = 26, kEndCode = 27, kStartStack = 28;
constexpr int kLastField = 51;

}  // namespace

bool ProcessIdentity::SameImage(const ProcessIdentity& other) const {
    return std::equal(std::begin(ImageSignature), std::end(ImageSignature),
                      std::begin(other.ImageSignature));
}

bool ParseProcessIdentity(std::string_view text, ProcessIdentity& identity) {
    // Parsed at every open of a process, so one pass that keeps only numbers. The command may
    // hold ")" itself, so the fields start after the LAST one.
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    uint64_t pid = 0;
    if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
        !ParseDecimal(Trim(text.substr(0, open)), pid))
        return false;

    // Only the fields kept are parsed; one that is no unsigned number counts as 0, but the
    // start time must be one.
    uint64_t values[kLastField + 1] = {};
    uint32_t parentPid = 0;
    bool parentKnown = false;
    int last = 2;
    TokenScanner fields(text.substr(close + 1));
    std::string_view field;
    for (int number = 3; number <= kLastField && fields.Next(field); ++number) {
        last = number;
        if (number == kParent) {
            uint64_t parent = 0;
            parentKnown = ParseDecimal(field, parent) && parent <= UINT32_MAX;
            parentPid = parentKnown ? static_cast<uint32_t>(parent) : 0;
            continue;
        }
        if (number != kStartTime &&
            std::find(std::begin(kSignatureFields), std::end(kSignatureFields), number) ==
                std::end(kSignatureFields))
            continue;
        if (!ParseDecimal(field, values[number])) {
            if (number == kStartTime) return false;
            values[number] = 0;
        }
    }
    if (last < kStartTime) return false;

    ProcessIdentity parsed;
    parsed.StartTime = values[kStartTime];
    parsed.ParentPid = parentPid;
    parsed.ParentKnown = parentKnown;
    for (size_t i = 0; i < std::size(kSignatureFields); ++i)
        parsed.ImageSignature[i] = values[kSignatureFields[i]];
    if (last >= kStartStack) {
        const uint64_t code = values[kStartCode], codeEnd = values[kEndCode],
                       stack = values[kStartStack];
        if (code == 0 && codeEnd == 0 && stack == 0)
            parsed.Memory = MemoryAccess::NoAddressSpace;
        else if (code <= 1 && codeEnd <= 1 && stack == 0)
            parsed.Memory = MemoryAccess::Denied;
        else
            parsed.Memory = MemoryAccess::Granted;
    }
    identity = parsed;
    return true;
}

}  // namespace vlinux
