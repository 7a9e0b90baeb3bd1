#include "platform/linux/ProcStat.h"

#include "platform/linux/TextScan.h"

namespace vlinux {

bool ParseProcStat(std::string_view text, ProcStat& stat) {
    // The command may hold ")" itself, so it ends at the LAST one.
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
        return false;
    ProcStat parsed;
    std::string_view pidText = Trim(text.substr(0, open));
    uint64_t pid = 0;
    if (!ParseDecimal(pidText, pid) || pid > UINT32_MAX) return false;
    parsed.Pid = static_cast<uint32_t>(pid);
    parsed.Command = std::string(text.substr(open + 1, close - open - 1));

    // Fields after the command, numbered as in proc(5): 3 = state, 4 = ppid, 9 = flags,
    // 22 = starttime.
    TokenScanner fields(text.substr(close + 1));
    std::string_view field;
    for (int number = 3; number <= 22; ++number) {
        if (!fields.Next(field)) return false;
        if (number == 3) {
            if (field.size() != 1) return false;
            parsed.State = field[0];
        } else if (number == 4) {
            uint64_t ppid = 0;
            if (!ParseDecimal(field, ppid) || ppid > UINT32_MAX) return false;
            parsed.ParentPid = static_cast<uint32_t>(ppid);
        } else if (number == 9) {
            if (!ParseDecimal(field, parsed.Flags)) return false;
        } else if (number == 22) {
            if (!ParseDecimal(field, parsed.StartTime)) return false;
        }
    }
    stat = std::move(parsed);
    return true;
}

bool ParseBootTime(std::string_view text, uint64_t& bootTime) {
    LineScanner lines(text);
    std::string_view line;
    while (lines.Next(line)) {
        // The first such line decides: if its number does not parse, the result is false and no
        // later line is tried.
        if (StartsWith(line, "btime ")) return ParseDecimal(Trim(line.substr(6)), bootTime);
    }
    return false;
}

}  // namespace vlinux
