// Fuzzes the socket table parsers: the first byte picks the table (tcp, tcp6, udp, udp6, unix),
// the rest is its text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/linux/SocketTables.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const unsigned kind = data[0] % 5;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    TSocketNames names;
    if (kind == 4) {
        ParseUnixTable(text, names);
        for (const auto& [inode, name] : names) {
            if (inode == 0 || !StartsWith(name, "UNIX ") || name.size() == 5) __builtin_trap();
        }
    } else {
        const TInetTable table = static_cast<TInetTable>(kind);
        const bool tcp = table == TInetTable::Tcp || table == TInetTable::Tcp6;
        ParseInetTable(table, text, names);
        for (const auto& [inode, name] : names) {
            // Every name is built from two endpoints that parsed; nothing of the raw line leaks.
            if (inode == 0 || !StartsWith(name, tcp ? "TCP " : "UDP ")) __builtin_trap();
            if (name.find('\n') != std::string::npos) __builtin_trap();
        }
    }
    // A second read of the same text adds nothing new.
    const size_t count = names.size();
    if (kind == 4)
        ParseUnixTable(text, names);
    else
        ParseInetTable(static_cast<TInetTable>(kind), text, names);
    if (names.size() != count) __builtin_trap();
    return 0;
}
