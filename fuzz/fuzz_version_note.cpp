// The version note reader over arbitrary bytes taken as an ELF file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/linux/VersionNote.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const vlinux::MemoryElfBytes elf(data, size);
    vlinux::VersionNote note;
    if (vlinux::FindVersionNote(elf, note) && note.Description.size() > size) std::abort();
    return 0;
}
