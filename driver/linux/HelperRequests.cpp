/*
 * Answers one request at a time by turning kernel addresses and descriptor links into reply bytes.
 * Handle picks the method by code; the table requests look up addresses through Symbols, which
 * loads the symbol list once and keeps it, and read the bytes through a TKernelCore opened for
 * that request. KernelServiceCount sets the length that both ServiceRoutines and ReadServiceTable
 * build on, so the two must keep taking it from there. Name queries use neither source and go to
 * the namer, which keeps state between requests.
 */
#include "driver/linux/HelperRequests.h"

#include <algorithm>
#include <cstring>

#include "driver/linux/KernelCore.h"
#include "platform/Win32.h"
#include "shared/KvoProtocol.h"
#include "shared/LinuxServiceNames.h"

namespace {

// Output stays empty, which keeps the rule that a failed reply carries no bytes.
THelperReply Failure(int32_t status) {
    THelperReply reply;
    reply.Status = status;
    return reply;
}

}  // namespace

// namer_ reads sources_.ProcRoot, not the parameter, which has been moved from by then. This
// relies on sources_ being declared before namer_ in the class, as members are built in that
// order.
THelperRequests::THelperRequests(THelperSources sources)
    : sources_(std::move(sources)), namer_(sources_.ProcRoot) {}

// The pointer is set before loading and the result of Load is not looked at, so the file is read
// once per object, even when that read fails.
const TKernelSymbols& THelperRequests::Symbols() {
    if (!symbols_) {
        symbols_ = std::make_unique<TKernelSymbols>();
        symbols_->Load(sources_.KallsymsPath);
    }
    return *symbols_;
}

THelperReply THelperRequests::Handle(uint32_t code, const uint8_t* input, size_t inputLength,
                                     size_t outputLength) {
    switch (code) {
        case IOCTL_READ_IDT:
            return ReadIdt(outputLength);
        case IOCTL_GET_SERVICE_COUNT:
            return ServiceCount(outputLength);
        case IOCTL_READ_SERVICE_TABLE:
            return ReadServiceTable(outputLength);
        case IOCTL_QUERY_OBJECT_NAME:
            return QueryObjectName(input, inputLength, outputLength);
        default:
            return Failure(KVO_STATUS_INVALID_DEVICE_REQUEST);
    }
}

THelperReply THelperRequests::ReadIdt(size_t outputLength) {
    uint64_t table = 0;
    TKernelCore core;
    // The symbol is looked up first, so the core file is not opened when there is no address to
    // read.
    if (!Symbols().Find("idt_table", table) || !core.Open(sources_.KcorePath))
        return Failure(KVO_STATUS_NOT_SUPPORTED);
    // Exactly the table, and only where the symbol that follows it leaves room for all of it.
    const uint64_t next = Symbols().NextAbove(table);
    // A next of 0 means no symbol lies higher, so there is no bound to check. Otherwise all 4,096
    // bytes must fit: a symbol 2,048 bytes above the table refuses the request.
    if (next != 0 && next - table < kLinuxIdtBytes) return Failure(KVO_STATUS_NOT_SUPPORTED);
    if (outputLength < kLinuxIdtBytes) return Failure(KVO_STATUS_BUFFER_TOO_SMALL);
    THelperReply reply;
    reply.Output.resize(kLinuxIdtBytes);
    if (!core.Read(table, reply.Output.data(), reply.Output.size()))
        return Failure(KVO_STATUS_ACCESS_DENIED);
    return reply;
}

THelperReply THelperRequests::ServiceCount(size_t outputLength) {
    if (outputLength < KVO_SERVICE_COUNT_BYTES) return Failure(KVO_STATUS_BUFFER_TOO_SMALL);
    const uint32_t count = KernelServiceCount();
    THelperReply reply;
    reply.Output.resize(KVO_SERVICE_COUNT_BYTES);
    std::memcpy(reply.Output.data(), &count, sizeof count);
    return reply;
}

// Divides the gap to the next symbol by 8, dropping a remainder: a gap of 3,752 bytes gives 469
// calls. No higher symbol gives 0 entries, and a gap of 40,000 bytes gives 5,000, above the limit
// of 4,096; both fall back to our table's count.
uint32_t THelperRequests::KernelServiceCount() {
    uint64_t table = 0;
    if (Symbols().Find("sys_call_table", table)) {
        const uint64_t next = Symbols().NextAbove(table);
        const uint64_t entries = next > table ? (next - table) / sizeof(uint64_t) : 0;
        if (entries > 0 && entries <= kLinuxMaxServices) return static_cast<uint32_t>(entries);
    }
    return LinuxServiceCount();
}

bool THelperRequests::ServiceRoutines(std::vector<uint64_t>& routines) {
    const uint32_t count = KernelServiceCount();
    const TKernelSymbols& symbols = Symbols();

    // The kernel's own table, when the core is readable and the table is known to be at least
    // this long (the next symbol lies past its end), so nothing beyond it is read.
    uint64_t table = 0;
    TKernelCore core;
    if (symbols.Find("sys_call_table", table) && core.Open(sources_.KcorePath)) {
        // The bound matters when count came from our table instead of this gap: the kernel's table
        // may then be shorter than count entries.
        const uint64_t end = table + uint64_t(count) * sizeof(uint64_t);
        const uint64_t next = symbols.NextAbove(table);
        if (next == 0 || next >= end) {
            routines.assign(count, 0);
            if (core.Read(table, routines.data(), routines.size() * sizeof(uint64_t))) return true;
        }
    }

    // Otherwise each call's entry routine as the symbol table gives it; a number our table does
    // not name keeps the routine of calls the kernel does not implement.
    uint64_t notImplemented = 0;
    if (!symbols.Find(kLinuxNotImplementedRoutine, notImplemented)) return false;
    // Refills the whole vector, so nothing remains of a core read that failed partway.
    routines.assign(count, notImplemented);
    for (const TLinuxService* service = LinuxServicesBegin(); service != LinuxServicesEnd();
         ++service) {
        uint64_t address = 0;
        // Our table may name numbers past the running kernel's count; they are skipped, as they
        // would write outside routines. A call with no Entry, or whose symbol is not listed, keeps
        // the filler address.
        if (service->Number < count && service->Entry &&
            symbols.Find(std::string(kLinuxEntryPrefix) + service->Entry, address))
            routines[service->Number] = address;
    }
    return true;
}

THelperReply THelperRequests::ReadServiceTable(size_t outputLength) {
    const uint32_t count = KernelServiceCount();
    const uint64_t needed = KvoServiceTableBytes(count);
    if (outputLength < needed) return Failure(KVO_STATUS_BUFFER_TOO_SMALL);
    std::vector<uint64_t> routines;
    if (!ServiceRoutines(routines)) return Failure(KVO_STATUS_NOT_SUPPORTED);

    // count addresses, then count argument byte counts (8 bytes per argument).
    THelperReply reply;
    reply.Output.resize(static_cast<size_t>(needed));
    // Copies count entries, so routines must hold that many; ServiceRoutines sizes it by the same
    // KernelServiceCount. With 469 calls the addresses take 3,752 bytes and the argument counts
    // start right after them.
    std::memcpy(reply.Output.data(), routines.data(), count * sizeof(uint64_t));
    uint8_t* argumentBytes = reply.Output.data() + count * sizeof(uint64_t);
    for (uint32_t number = 0; number < count; ++number)
        argumentBytes[number] = LinuxServiceArgumentBytes(LinuxServiceByNumber(number));
    return reply;
}

THelperReply THelperRequests::QueryObjectName(const uint8_t* input, size_t inputLength,
                                              size_t outputLength) {
    KVO_OBJECT_NAME_REQUEST request;
    if (!input || inputLength < sizeof request) return Failure(KVO_STATUS_INVALID_PARAMETER);
    // Copied out because input is a plain byte pointer with no promise of alignment. Bytes after
    // the request structure are ignored.
    std::memcpy(&request, input, sizeof request);

    // The reference names a process and one of its descriptors.
    const uint32_t pid = KvoReferenceProcess(static_cast<ULONG_PTR>(request.Object));
    const uint32_t fd = KvoReferenceDescriptor(static_cast<ULONG_PTR>(request.Object));
    std::string name;
    const TNameResult result = namer_.Name(pid, fd, name);
    if (result == TNameResult::Gone) return Failure(KVO_STATUS_ACCESS_DENIED);

    // An unnamed object leaves here as a success with empty Output, which sets it apart from one
    // that is gone.
    THelperReply reply;
    if (result == TNameResult::Named) {
        const std::u16string units = NameToUtf16(name, KVO_LINUX_NAME_BUDGET / sizeof(char16_t));
        // A name longer than the caller's room is cut to fit and still succeeds, while the table
        // requests fail when the room is too small.
        const size_t bytes = std::min(units.size() * sizeof(char16_t), outputLength);
        // An output length of 0 asks only whether the object is there: nothing to copy.
        reply.Output.assign(reinterpret_cast<const uint8_t*>(units.data()),
                            reinterpret_cast<const uint8_t*>(units.data()) + bytes);
    }
    return reply;
}
