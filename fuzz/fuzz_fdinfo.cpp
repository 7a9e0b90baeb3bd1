// Fuzzes the reading of /proc/PID/fdinfo/N and the typing of descriptor targets. The input is
// one mode byte, the 4 bytes of a file mode, a target up to the first NUL, then the fdinfo
// text; the text is also read the way the handle table reads it, from a fixture tree.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/linux/SystemHandles.h"
#include "shared/KvoProtocol.h"

namespace {

constexpr ULONG kPid = 42;
constexpr ULONG kDescriptor = 3;
constexpr size_t kFdInfoLimit = 4096;  // what the handle table reads of an fdinfo file

std::string& FixtureRoot()
{
    static std::string root;
    return root;
}

void RemoveFixture()
{
    const std::string& root = FixtureRoot();
    const std::string process = root + "/" + std::to_string(kPid);
    unlink((process + "/fd/3").c_str());
    unlink((process + "/fdinfo/3").c_str());
    rmdir((process + "/fd").c_str());
    rmdir((process + "/fdinfo").c_str());
    rmdir(process.c_str());
    rmdir(root.c_str());
}

// <root>/42/fd/3 -> "pipe:[7]" (dangling, as a pipe's link is) and <root>/42/fdinfo/3.
bool MakeFixture()
{
    char folder[] = "/tmp/vt-fuzz-fdinfo-XXXXXX";
    if (!mkdtemp(folder)) return false;
    FixtureRoot() = folder;
    const std::string process = FixtureRoot() + "/" + std::to_string(kPid);
    const bool made = mkdir(process.c_str(), 0700) == 0 &&
                      mkdir((process + "/fd").c_str(), 0700) == 0 &&
                      mkdir((process + "/fdinfo").c_str(), 0700) == 0 &&
                      symlink("pipe:[7]", (process + "/fd/3").c_str()) == 0;
    std::atexit(RemoveFixture);
    return made;
}

bool WriteFdInfo(const std::string& text)
{
    const std::string path = FixtureRoot() + "/" + std::to_string(kPid) + "/fdinfo/3";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool wrote = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && wrote;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool fixture = MakeFixture();
    if (size < 5) return 0;
    const bool haveMode = data[0] & 1;
    uint32_t mode;
    std::memcpy(&mode, data + 1, sizeof mode);
    const std::string rest(reinterpret_cast<const char*>(data + 5), size - 5);
    const size_t nul = rest.find('\0');
    const std::string target = rest.substr(0, nul);
    const std::string text = nul == std::string::npos ? std::string() : rest.substr(nul + 1);

    if (vlinux::LinuxObjectTypeOf(target, haveMode, static_cast<mode_t>(mode)) >=
        LINUX_OBJECT_TYPE_COUNT)
        __builtin_trap();

    unsigned flags = 0;
    const bool parsed = vlinux::ParseFdInfoFlags(text, flags);

    if (fixture && WriteFdInfo(text)) {
        const auto entries = vlinux::ReadProcessHandleEntries(FixtureRoot(), kPid, true);
        if (entries.size() != 1) __builtin_trap();
        const SYSTEM_HANDLE_TABLE_ENTRY_INFO& entry = entries.front();
        if (entry.ProcessId != kPid || entry.Handle != kDescriptor ||
            entry.Object != KvoObjectReference(kPid, kDescriptor) ||
            entry.ObjectTypeNumber != LINUX_OBJECT_TYPE_PIPE)
            __builtin_trap();
        // The entry's flags follow the part of the text the table reads.
        unsigned readFlags = 0;
        const bool readParsed = vlinux::ParseFdInfoFlags(text.substr(0, kFdInfoLimit), readFlags);
        const bool inheritable = readParsed && !(readFlags & O_CLOEXEC);
        if (((entry.Flags & HANDLE_FLAG_INHERITABLE_ENTRY) != 0) != inheritable) __builtin_trap();
        if (text.size() <= kFdInfoLimit && (readParsed != parsed || readFlags != flags))
            __builtin_trap();
    }
    return 0;
}
