// Reading files through handles, and the program's own paths.
#include "platform/linux/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/Win32.h"
#include "platform/linux/DeviceOpen.h"
#include "platform/linux/Handles.h"
#include "platform/linux/UniqueFd.h"

namespace {

class FileObject : public vlinux::HandleObject {
public:
    explicit FileObject(int fd) : fd_(fd) {}
    int Fd() const { return fd_.Get(); }

private:
    vlinux::UniqueFd fd_;
};

// The cast checks the type as well, so a live handle of another kind is refused just like an
// unknown one.
FileObject* FileOf(HANDLE handle) {
    FileObject* file = vlinux::HandleAs<FileObject>(handle);
    if (!file) SetLastError(ERROR_INVALID_HANDLE);
    return file;
}

}  // namespace

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile) {
    (void)shareMode;
    (void)securityAttributes;
    (void)flagsAndAttributes;
    (void)templateFile;
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Tested before the access check below, which would turn down any access beyond GENERIC_READ;
    // for a device, the opener gets the wanted access instead.
    if (vlinux::IsDevicePath(fileName)) return vlinux::OpenDevice(fileName, desiredAccess);
    // Only what the program asks for: reading a file that exists.
    if ((desiredAccess & ~GENERIC_READ) != 0 || creationDisposition != OPEN_EXISTING) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    // O_CLOEXEC keeps the descriptor out of programs this process executes.
    const int fd = open(fileName, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // An errno value serves as the last error unchanged; FormatMessageA finds its text through
        // strerror_r.
        SetLastError(static_cast<DWORD>(errno));
        return INVALID_HANDLE_VALUE;
    }
    return vlinux::RegisterHandle(std::make_unique<FileObject>(fd));
}

DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh) {
    FileObject* object = FileOf(file);
    struct stat info;
    if (!object) return INVALID_FILE_SIZE;
    if (fstat(object->Fd(), &info) != 0) {
        SetLastError(static_cast<DWORD>(errno));
        return INVALID_FILE_SIZE;
    }
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    // A file of 5 GiB (0x140000000 bytes) stores 1 here and returns 0x40000000.
    if (fileSizeHigh) *fileSizeHigh = static_cast<DWORD>(size >> 32);
    // A size whose low part is INVALID_FILE_SIZE is told apart by the last error being 0.
    SetLastError(NO_ERROR);
    return static_cast<DWORD>(size & 0xFFFFFFFFu);
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID overlapped) {
    (void)overlapped;
    if (bytesRead) *bytesRead = 0;
    FileObject* object = FileOf(file);
    if (!object) return FALSE;
    if (bytesToRead && !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD done = 0;
    while (done < bytesToRead) {
        const ssize_t got =
            read(object->Fd(), static_cast<char*>(buffer) + done, bytesToRead - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            SetLastError(static_cast<DWORD>(errno));
            if (bytesRead) *bytesRead = done;
            return FALSE;
        }
        if (got == 0) break;  // the end of the file
        done += static_cast<DWORD>(got);
    }
    if (bytesRead) *bytesRead = done;
    return TRUE;
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
    // Linux has no system folder of that kind.
    if (buffer && size) buffer[0] = '\0';
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    // A module is looked up among the images of this process; null stands for the program's own
    // executable, resolved below through /proc/self/exe.
    if (module) return GetModuleFileNameExA(GetCurrentProcess(), module, fileName, size);
    if (!fileName || size == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    char path[PATH_MAX + 1];
    // readlink adds no NUL, so only the returned length tells where the path ends.
    const ssize_t length = readlink("/proc/self/exe", path, PATH_MAX);
    if (length < 0) {
        SetLastError(static_cast<DWORD>(errno));
        return 0;
    }
    // Win32: a path that does not fit is cut and still NUL-terminated.
    DWORD copied = static_cast<DWORD>(length);
    // Equality is cut too, because the NUL needs a place: a 10-character path with size 10 gives 9
    // characters, the NUL and the result 9.
    if (copied >= size) {
        copied = size - 1;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(fileName, path, copied);
    fileName[copied] = '\0';
    return copied;
}
