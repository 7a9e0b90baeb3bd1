// Names of sockets by inode, from the kernel's socket tables of a network namespace
// (/proc/PID/net/tcp, tcp6, udp, udp6 and unix): "TCP 127.0.0.1:8080 -> 127.0.0.1:5432
// ESTABLISHED", "UDP 0.0.0.0:53", "UNIX /run/x.sock".
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

using TSocketNames = std::unordered_map<uint64_t, std::string>;

enum class TInetTable { Tcp, Tcp6, Udp, Udp6 };

// Adds the sockets of one inet table's text; lines that do not parse are skipped.
void ParseInetTable(TInetTable table, const std::string& text, TSocketNames& names);
// Adds the named sockets of /proc/net/unix's text (sockets without a path stay unnamed).
void ParseUnixTable(const std::string& text, TSocketNames& names);
