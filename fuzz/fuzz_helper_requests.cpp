// Fuzzes the helper's request handling: the input is the byte stream a client sends over the
// device (frames of KvoFrameRequest and their input), fed in chunks as the socket delivers it,
// answered from a fixture tree (a fake /proc, kallsyms and kcore) so that nothing of the live
// machine is read. The first byte picks the fixture sources and the chunk size.
#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "driver/linux/DeviceServer.h"
#include "driver/linux/HelperRequests.h"
#include "shared/LinuxServiceNames.h"
#include "shared/KvoFrames.h"
#include "tests/support/KcoreImage.h"

namespace {

constexpr uint64_t kIdtAddress = 0xffffffff82000000ull;
constexpr uint64_t kCallTableAddress = 0xffffffff81e00000ull;

std::string& FixtureRoot()
{
    static std::string root;
    return root;
}

void RemoveFixture()
{
    if (FixtureRoot().empty()) return;
    // Deepest first, links as links: nothing outside the fixture is followed.
    nftw(
        FixtureRoot().c_str(),
        [](const char* path, const struct stat*, int, FTW*) { return remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const bool wrote = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && wrote;
}

// The interrupt table's bytes in the fixture core: a pattern that a read must return as is.
uint8_t IdtByte(size_t i)
{
    return static_cast<uint8_t>(i * 7 + 1);
}

// An ELF core with one segment for the interrupt table and one for the call table.
std::string FixtureKcore()
{
    std::string idt, calls;
    for (size_t i = 0; i < kLinuxIdtBytes; ++i) idt.push_back(static_cast<char>(IdtByte(i)));
    for (size_t i = 0; i < LinuxServiceCount(); ++i) {
        const uint64_t routine = 0xffffffff81100000ull + i * 0x10;
        calls.append(reinterpret_cast<const char*>(&routine), sizeof routine);
    }
    return KcoreImage({{kIdtAddress, idt}, {kCallTableAddress, calls}});
}

// <root>/proc: process 100 with named, anonymous, socket and odd descriptors and its network
// tables; process 200 without a namespace link, whose socket is a Unix one. <root>/kallsyms and
// <root>/kcore; <root>/kallsyms_entries lists entry routines only (no tables).
bool MakeFixture()
{
    char folder[] = "/tmp/vt-fuzz-helper-XXXXXX";
    if (!mkdtemp(folder)) return false;
    FixtureRoot() = folder;
    std::atexit(RemoveFixture);
    const std::string root = folder;
    const std::string proc = root + "/proc";
    for (const std::string& dir :
         {proc, proc + "/100", proc + "/100/fd", proc + "/100/ns", proc + "/100/net", proc + "/200",
          proc + "/200/fd", proc + "/200/net"}) {
        if (mkdir(dir.c_str(), 0700) != 0) return false;
    }
    const std::string longName = "/tmp/" + std::string(600, 'x') + "\xF0\x9F\x98\x80";
    const struct {
        const char* Link;
        std::string Target;
    } kLinks[] = {
        {"/100/fd/0", "/dev/null"},
        {"/100/fd/1", "socket:[12345]"},
        {"/100/fd/2", "anon_inode:[eventfd]"},
        {"/100/fd/3", "socket:[99999999999999999999999]"},  // more digits than an inode has
        {"/100/fd/4", "socket:[]"},
        {"/100/fd/5", longName},
        {"/100/fd/6", "/tmp/\xFF\xFE bad \xC3 utf8 \xED\xA0\x80"},
        {"/100/fd/7", "pipe:[7]"},
        {"/100/fd/8", "socket:[4444]"},
        {"/100/ns/net", "net:[4026531840]"},
        {"/200/fd/0", "socket:[5555]"},
        {"/200/fd/1", "socket:[777]"},  // in no table
    };
    for (const auto& link : kLinks) {
        if (symlink(link.Target.c_str(), (proc + link.Link).c_str()) != 0) return false;
    }
    const std::string inetHeader =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n";
    const std::string unixHeader = "Num       RefCount Protocol Flags    Type St Inode Path\n";
    const std::string kallsyms =
        "ffffffff81000000 T _text\n"
        "ffffffff81100000 T __x64_sys_ni_syscall\n"
        "ffffffff81100010 T __x64_sys_read\n"
        "ffffffff81100020 T __x64_sys_write\n"
        "ffffffff81e00000 D sys_call_table\n"
        "ffffffff81f00000 d after_sys_call_table\n"
        "ffffffff82000000 D idt_table\n"
        "ffffffff82001000 d after_idt_table\n"
        "ffffffffc0000000 t init_module\t[e1000]\n";
    const std::string kallsymsEntries =
        "ffffffff81100000 T __x64_sys_ni_syscall\n"
        "ffffffff81100010 T __x64_sys_read\n"
        "garbled\n";
    return WriteFile(proc + "/100/net/tcp",
                     inetHeader +
                         "   0: 0100007F:1F90 0100007F:D431 01 00000000:00000000 00:00000000 "
                         "00000000  1000        0 12345 1 0000000000000000 20 4 30 10 -1\n") &&
           WriteFile(proc + "/100/net/tcp6", inetHeader + "   0: garbled\n") &&
           WriteFile(proc + "/100/net/udp",
                     inetHeader +
                         "  1: 3500007F:0035 00000000:0000 07 00000000:00000000 00:00000000 "
                         "00000000   101        0 4444 2 0000000000000000 0\n") &&
           WriteFile(
               proc + "/200/net/unix",
               unixHeader +
                   "0000000000000000: 00000002 00000000 00010000 0001 01 5555 /run/x.sock\n") &&
           WriteFile(root + "/kallsyms", kallsyms) &&
           WriteFile(root + "/kallsyms_entries", kallsymsEntries) &&
           WriteFile(root + "/kcore", FixtureKcore());
}

// The sources of one run: 0 everything, 1 no core (the call table falls back to the entry
// routines), 2 no symbols at all.
THelperSources Sources(unsigned choice)
{
    const std::string& root = FixtureRoot();
    THelperSources sources;
    sources.ProcRoot = root + "/proc";
    sources.KcorePath = choice == 0 ? root + "/kcore" : root + "/missing_kcore";
    sources.KallsymsPath = choice == 0   ? root + "/kallsyms"
                           : choice == 1 ? root + "/kallsyms_entries"
                                         : root + "/missing_kallsyms";
    return sources;
}

// Walks the client's stream the way the protocol defines it and checks each reply against the
// request it answers.
void CheckReplies(const std::string& stream, const std::string& replies, unsigned sources)
{
    size_t in = 0, out = 0;
    // Every reply is whole, and a failure carries no bytes.
    auto nextReply = [&](KvoFrameReply& reply) {
        size_t frameBytes = 0;
        if (KvoReadReply(replies.data() + out, replies.size() - out, KVO_FRAME_MAX_OUTPUT, reply,
                         frameBytes) != TKvoFrameState::Whole)
            __builtin_trap();
        if (!KVO_SUCCEEDED(reply.Status) && reply.Information != 0) __builtin_trap();
        out += sizeof reply;
    };
    for (;;) {
        KvoFrameRequest request;
        size_t frameBytes = 0;
        const TKvoFrameState state =
            KvoReadRequest(stream.data() + in, stream.size() - in, request, frameBytes);
        if (state == TKvoFrameState::Broken) {
            // Refused, and the stream ends here.
            KvoFrameReply reply;
            nextReply(reply);
            if (reply.Status != KVO_STATUS_INVALID_PARAMETER) __builtin_trap();
            break;
        }
        if (state == TKvoFrameState::Partial) break;  // cut short
        in += frameBytes;

        KvoFrameReply reply;
        nextReply(reply);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(replies.data()) + out;
        out += reply.Information;
        if (KvoFrameRequestStatus(&request) != KVO_STATUS_SUCCESS) {
            if (reply.Status != KVO_STATUS_INVALID_PARAMETER) __builtin_trap();
            continue;
        }
        if (reply.Information > request.OutputLength) __builtin_trap();
        if (!KVO_SUCCEEDED(reply.Status)) continue;
        switch (request.Code) {
            case IOCTL_READ_IDT:
                // Only the fixture core has a table, and it comes back byte for byte.
                if (sources != 0 || reply.Information != kLinuxIdtBytes) __builtin_trap();
                for (size_t i = 0; i < kLinuxIdtBytes; ++i) {
                    if (bytes[i] != IdtByte(i)) __builtin_trap();
                }
                break;
            case IOCTL_GET_SERVICE_COUNT: {
                uint32_t count = 0;
                if (reply.Information != KVO_SERVICE_COUNT_BYTES) __builtin_trap();
                std::memcpy(&count, bytes, sizeof count);
                if (count != LinuxServiceCount()) __builtin_trap();
                break;
            }
            case IOCTL_READ_SERVICE_TABLE:
                if (sources == 2 || reply.Information != KvoServiceTableBytes(LinuxServiceCount()))
                    __builtin_trap();
                break;
            case IOCTL_QUERY_OBJECT_NAME:
                if (request.InputLength < sizeof(KVO_OBJECT_NAME_REQUEST) ||
                    reply.Information > KVO_LINUX_NAME_BUDGET ||
                    (request.OutputLength % 2 == 0 && reply.Information % 2 != 0))
                    __builtin_trap();
                break;
            default:
                __builtin_trap();  // a code the protocol does not define never succeeds
        }
    }
    if (out != replies.size()) __builtin_trap();  // no reply without its request
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool fixture = MakeFixture();
    if (!fixture) __builtin_trap();  // the fuzzer cannot work without its fixture
    if (size < 1) return 0;
    const unsigned sources = data[0] % 3;
    const size_t chunk = 1 + data[0] / 3 * 64;  // 1 to 5441 bytes per delivery
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);

    THelperRequests requests(Sources(sources));
    std::string pending, replies;
    for (size_t at = 0; at < stream.size(); at += chunk) {
        pending.append(stream, at, chunk);
        if (!ProcessFrames(pending, requests, replies)) {
            if (!pending.empty()) __builtin_trap();  // a connection that ends keeps nothing
            // The device stops listening: what the client sent later is never answered.
            CheckReplies(stream.substr(0, at + std::min(chunk, stream.size() - at)), replies,
                         sources);
            return 0;
        }
        if (pending.size() >= KVO_FRAME_MAX_REQUEST_BYTES) __builtin_trap();  // never hoards
    }
    CheckReplies(stream, replies, sources);
    return 0;
}
