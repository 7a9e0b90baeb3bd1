// The four requests of the helper, answered from Linux sources: object names from /proc/PID/fd,
// the interrupt table and the system call table from /proc/kcore at the kernel's own symbols
// (the call table falls back to the entry routines' addresses in /proc/kallsyms).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/linux/KernelSymbols.h"
#include "driver/linux/ObjectNames.h"
#include "shared/KvoProtocol.h"

// The x86-64 interrupt table: 256 gates of 16 bytes.
constexpr size_t kLinuxIdtBytes = 256 * sizeof(KVO_GATE64);
// The most system calls a call table is taken to hold; an extent beyond it is no call table.
constexpr uint32_t kLinuxMaxServices = 4096;

struct THelperSources {
    std::string ProcRoot = "/proc";
    std::string KcorePath = "/proc/kcore";
    std::string KallsymsPath = "/proc/kallsyms";
};

struct THelperReply {
    int32_t Status = KVO_STATUS_SUCCESS;
    std::vector<uint8_t> Output;  // empty whenever Status is a failure
};

class THelperRequests {
public:
    explicit THelperRequests(THelperSources sources);

    // One request: its code, its input bytes and the output room of the caller.
    THelperReply Handle(uint32_t code, const uint8_t* input, size_t inputLength,
                        size_t outputLength);

private:
    THelperReply ReadIdt(size_t outputLength);
    THelperReply ServiceCount(size_t outputLength);
    // The number of system calls of the running kernel: the extent of its call table up to the
    // symbol that follows it, where the kernel lists both; else the calls our table names.
    uint32_t KernelServiceCount();
    THelperReply ReadServiceTable(size_t outputLength);
    THelperReply QueryObjectName(const uint8_t* input, size_t inputLength, size_t outputLength);

    // The routine addresses of the call table, in number order; false when no source gives them.
    bool ServiceRoutines(std::vector<uint64_t>& routines);
    const TKernelSymbols& Symbols();

    THelperSources sources_;
    std::unique_ptr<TKernelSymbols> symbols_;  // read on first use
    TObjectNamer namer_;
};
