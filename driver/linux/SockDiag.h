// Names of sockets by inode from the kernel's sock_diag netlink interface: the replies are
// binary records, one per socket, and a unix socket's name comes as its bytes, so no name can
// end a record early or add one (as a newline in an abstract name does to /proc/net/unix).
// The names read as SocketTables.h's do: "TCP 127.0.0.1:8080 -> 127.0.0.1:5432 ESTABLISHED",
// "UDP 0.0.0.0:53", "UNIX /run/x.sock", "UNIX @abstract"; a byte of a unix name that is not
// printable shows as \n, \r, \t or \xNN.
#pragma once

#include <cstddef>
#include <string>

#include "driver/linux/SocketTables.h"

enum class TDiagProgress { More, Done, Failed };

// Adds the sockets of one datagram of a dump's replies: Done at the dump's end, Failed on an
// error reply or a malformed message (what came before it is kept).
TDiagProgress ParseUnixDiagReply(const void* bytes, size_t size, TSocketNames& names);
TDiagProgress ParseInetDiagReply(TInetTable table, const void* bytes, size_t size,
                                 TSocketNames& names);

// A unix name as the tables show it: a path as it is, an abstract name (its first byte 0)
// with "@" for each 0 byte, and every byte that is not printable escaped.
std::string ShownUnixName(const std::string& bytes);

// A sock_diag socket in the network namespace of the process whose /proc directory is given
// (entering it for the moment the socket is made when it is not ours); -1 when the kernel
// refuses one.
int OpenSockDiag(int processDir);

// Dumps the tcp, tcp6, udp, udp6 and unix sockets of the sock_diag socket's namespace into
// names. False when any dump is refused or breaks off: the caller reads the text tables then.
bool ReadSockDiagNames(int diagFd, TSocketNames& names);
