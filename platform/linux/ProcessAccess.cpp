#include "platform/linux/ProcessAccess.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <vector>

#include "platform/linux/ProcRoot.h"
#include "platform/linux/ProcStat.h"
#include "platform/linux/ProcessObject.h"

namespace vlinux {

namespace {

// FILETIME counts 100 ns units from 1601-01-01; Unix time starts 11644473600 s later.
constexpr uint64_t kUnixEpochAsFileTime = 11644473600ull * 10000000ull;

// The boot time, read once per root so that every process's start time uses the same one.
bool BootTime(uint64_t& bootTime) {
    static std::mutex lock;
    static std::string root;
    static uint64_t cached = 0;
    static bool read = false;
    std::lock_guard<std::mutex> guard(lock);
    // The root is recorded only after a successful parse, so a failure under a new root is tried
    // again on the next call.
    if (!read || root != ProcRoot()) {
        std::string text;
        if (!ReadWholeFile(ProcRoot() + "/stat", text) || !ParseBootTime(text, cached))
            return false;
        root = ProcRoot();
        read = true;
    }
    bootTime = cached;
    return true;
}

void SetErrnoError() {
    SetLastError(errno == ENOENT || errno == ESRCH ? ERROR_NO_SUCH_PROCESS
                                                   : static_cast<DWORD>(errno));
}

}  // namespace

bool ReadProcessStatus(HANDLE process, ProcessStatus& status) {
    std::unique_ptr<ProcessObject> own;
    ProcessObject* target = ResolveProcess(process, own);
    if (!target) return false;
    // Both from the open: the parent from its stat line, the effective user from the owner
    // of the process's directory. status is not read: it says the same, and the kernel takes
    // long to write it.
    if (!target->Identity().ParentKnown) {
        SetLastError(ERROR_PARTIAL_COPY);
        return false;
    }
    status.ParentPid = target->Identity().ParentPid;
    status.EffectiveUid = target->EffectiveUid();
    return true;
}

bool ReadProcessStartTime(HANDLE process, LONGLONG& fileTime) {
    std::unique_ptr<ProcessObject> own;
    ProcessObject* target = ResolveProcess(process, own);
    if (!target) return false;
    uint64_t bootTime = 0;
    if (!BootTime(bootTime)) {
        SetErrnoError();
        return false;
    }
    static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    const uint64_t ticks = target->StartTime();
    const uint64_t hz = ticksPerSecond > 0 ? static_cast<uint64_t>(ticksPerSecond) : 100;
    const uint64_t sinceBoot = (ticks / hz) * 10000000ull + (ticks % hz) * 10000000ull / hz;
    // A tick holds many 100 ns units that the tick count leaves at zero. They carry the
    // process's creation serial, so that a process started in the same tick under a reused pid
    // has another creation time and a kill aimed at the one that ended never reaches it.
    const uint64_t unitsPerTick = 10000000ull / hz;
    fileTime = static_cast<LONGLONG>(kUnixEpochAsFileTime + bootTime * 10000000ull + sinceBoot +
                                     target->CreationSerial() % unitsPerTick);
    return true;
}

bool ReadProcessFile(HANDLE process, const char* name, std::string& bytes, size_t maxBytes) {
    std::unique_ptr<ProcessObject> own;
    ProcessObject* target = ResolveProcess(process, own);
    if (!target) return false;
    // A process without an address space (a kernel thread, a zombie) has nothing in its
    // environ and cmdline, and never gets an address space again.
    if (target->Identity().Memory == MemoryAccess::NoAddressSpace) {
        bytes.clear();
        return true;
    }
    // The kernel copies these files whole, up to the count asked for, in one read: a short read
    // is their end, and no second read is made to see it.
    if (!ReadRecordFileAt(target->DirFd(), name, bytes, maxBytes)) {
        SetErrnoError();
        return false;
    }
    return true;
}

std::string HostName() {
    static const std::string name = [] {
        // Zeroed and one byte longer than the size passed, so the name ends in a null even when
        // cut short.
        char buffer[256] = {};
        if (gethostname(buffer, sizeof buffer - 1) != 0) return std::string();
        return std::string(buffer);
    }();
    return name;
}

bool UserNameOf(uint32_t uid, std::string& name) {
    static std::mutex lock;
    static std::map<uint32_t, std::pair<bool, std::string>> known;
    std::lock_guard<std::mutex> guard(lock);
    auto it = known.find(uid);
    if (it == known.end()) {
        std::vector<char> buffer(16384);
        passwd entry;
        passwd* found = nullptr;
        int error;
        // The buffer doubles from 16 KiB up to 1 MiB; an entry too big even for that counts as
        // having no name.
        while ((error = getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
               buffer.size() < (1u << 20))
            buffer.resize(buffer.size() * 2);
        const bool named = error == 0 && found && found->pw_name;
        // pw_name points into `buffer`, so the map copies it before the buffer goes.
        it = known.emplace(uid, std::make_pair(named, named ? found->pw_name : "")).first;
    }
    if (!it->second.first) return false;
    name = it->second.second;
    return true;
}

}  // namespace vlinux
