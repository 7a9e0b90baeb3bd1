#include "platform/linux/KernelImages.h"

#include "platform/linux/TextScan.h"

namespace vlinux {

std::vector<LoadedModule> ParseProcModules(std::string_view text) {
    std::vector<LoadedModule> modules;
    LineScanner lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        TokenScanner tokens(line);
        std::string_view name, size, refs, deps, state, address;
        if (!tokens.Next(name) || !tokens.Next(size) || !tokens.Next(refs) || !tokens.Next(deps) ||
            !tokens.Next(state) || !tokens.Next(address))
            continue;
        LoadedModule module;
        if (!ParseDecimal(size, module.Size) || !ParseHex(address, module.Address)) continue;
        module.Name = std::string(name);
        modules.push_back(std::move(module));
    }
    return modules;
}

KernelExtent ParseKallsyms(std::string_view text) {
    KernelExtent extent;
    uint64_t highest = 0;
    bool haveEnd = false;
    LineScanner lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        TokenScanner tokens(line);
        std::string_view address, type, name, module;
        if (!tokens.Next(address) || !tokens.Next(type) || !tokens.Next(name)) continue;
        // Counting these could push the highest address past the kernel image.
        if (tokens.Next(module)) continue;  // a module's symbol
        uint64_t value = 0;
        if (!ParseHex(address, value)) continue;
        if (name == "_text") extent.Text = value;
        if (name == "_end") {
            extent.End = value;
            haveEnd = true;
        }
        if (value > highest) highest = value;
    }
    // Without _end, symbols at 0x1000, 0x5000 and 0x3000 give an End of 0x5000.
    if (!haveEnd) extent.End = highest;
    // Hidden addresses read as 0, so a zero Text makes End meaningless as well.
    if (extent.Text == 0 || extent.End < extent.Text) extent.End = 0;
    return extent;
}

}  // namespace vlinux
