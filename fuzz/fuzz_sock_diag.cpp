// Fuzzes the sock_diag reply parsers: the first byte picks the dump (tcp, tcp6, udp, udp6,
// unix), the rest is one reply datagram.
#include <cstddef>
#include <cstdint>
#include <string>

#include "driver/linux/SockDiag.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const unsigned kind = data[0] % 5;
    TSocketNames names;
    if (kind == 4) {
        ParseUnixDiagReply(data + 1, size - 1, names);
        for (const auto& [inode, name] : names) {
            // A name is one printable line: nothing of it can pass for another row.
            if (inode == 0 || name.compare(0, 5, "UNIX ") != 0 || name.size() == 5)
                __builtin_trap();
            for (const char c : name)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) __builtin_trap();
        }
    } else {
        const TInetTable table = static_cast<TInetTable>(kind);
        const bool tcp = table == TInetTable::Tcp || table == TInetTable::Tcp6;
        ParseInetDiagReply(table, data + 1, size - 1, names);
        for (const auto& [inode, name] : names)
            if (inode == 0 || name.compare(0, 4, tcp ? "TCP " : "UDP ") != 0) __builtin_trap();
    }
    return 0;
}
