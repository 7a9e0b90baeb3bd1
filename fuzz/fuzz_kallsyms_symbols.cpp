// Fuzzes the kallsyms parser of the helper and the lookups the requests make on its result.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/linux/KernelSymbols.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    TKernelSymbols symbols;
    symbols.Parse(text);
    for (const char* name : {"idt_table", "sys_call_table", "sys_ni_syscall", "_text"}) {
        uint64_t address = 0;
        if (!symbols.Find(name, address)) continue;
        if (address == 0) __builtin_trap();  // hidden addresses are never recorded
        // The table's bound lies above it, or there is none.
        const uint64_t next = symbols.NextAbove(address);
        if (next != 0 && next <= address) __builtin_trap();
    }
    if (symbols.Empty() && symbols.NextAbove(0) != 0) __builtin_trap();
    symbols.NextAbove(~uint64_t(0));
    return 0;
}
