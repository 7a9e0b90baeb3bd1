// The folder the /proc readers read. The program always reads the live /proc; tests point the
// readers at a fixture tree. Processes under a fixture root are not pinned by a pidfd (their pids
// name no live process).
#pragma once

#include <string>

namespace vlinux {

void SetProcRoot(const std::string& root);
const std::string& ProcRoot();
// Whether the readers read the live machine's /proc.
bool IsLiveProcRoot();

// Up to maxBytes bytes of a file in a folder given by its fd (a process's /proc dir). False with
// errno when it cannot be opened or read.
bool ReadFileAt(int dirFd, const char* name, std::string& bytes, size_t maxBytes);
// The same for a file that the kernel writes whole at each read (a process's stat or status):
// a read that gives less than was asked for has given it all, so no read is made to see the
// end.
bool ReadRecordFileAt(int dirFd, const char* name, std::string& bytes, size_t maxBytes);
// Up to maxBytes bytes of an open file from its start, read at offsets so that whoever else
// reads the same fd is not disturbed. False with errno when it cannot be read.
bool ReadOpenFile(int fd, std::string& bytes, size_t maxBytes);
// A whole file by its path (kallsyms, modules, stat ...).
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace vlinux
