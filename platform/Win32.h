// The Win32 / PSAPI / version / native subset that Vantorel calls.
//
// In the NT flavour this header hands the caller the system's own headers. In the Linux flavour
// it declares our own versions of the same names, written from what the callers need, and
// platform/linux implements them over /proc and friends. Addresses and sizes are pointer-wide
// in the Linux flavour (DWORD_PTR); everything else keeps its Win32 width.
//
// Last-error codes in the Linux flavour are the system's own errno values; the ERROR_ names the
// callers compare against are defined as their errno counterparts, and codes that have no errno
// counterpart (the service manager's) sit above the errno range. FormatMessageA gives the
// matching text.
#pragma once

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>
#include <winioctl.h>
#else

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdarg>

// ---------------------------------------------------------------------------------------------
// Types
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef unsigned int UINT;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef size_t SIZE_T;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef char CHAR;
typedef char16_t WCHAR;
typedef void* HANDLE;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD* LPDWORD;
typedef UINT* PUINT;
typedef BOOL* LPBOOL;
typedef long NTSTATUS;

// A module handle is the lowest address at which the image is mapped in its process.
struct HINSTANCE__;
typedef HINSTANCE__* HMODULE;
typedef HINSTANCE__* HINSTANCE;

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct MODULEINFO {
    LPVOID lpBaseOfDll;
    DWORD SizeOfImage;
    LPVOID EntryPoint;
};
typedef MODULEINFO* LPMODULEINFO;

struct SECURITY_ATTRIBUTES;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

struct OSVERSIONINFOA {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

// The fixed part of a version block ("\" of VerQueryValueA).
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

// ---------------------------------------------------------------------------------------------
// Constants
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
#define MAX_PATH 260

#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((DWORD_PTR)(w)) & 0xff))

// Process access rights (values as on NT 4.0 and Windows 2000).
constexpr DWORD PROCESS_TERMINATE = 0x0001;
constexpr DWORD PROCESS_VM_READ = 0x0010;
constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
constexpr DWORD PROCESS_ALL_ACCESS = 0x1F0FFF;
constexpr DWORD SYNCHRONIZE = 0x00100000;

// Files.
constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

// Messages and languages.
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD LANG_USER_DEFAULT = 0x400;

// Last-error codes (errno values on Linux; see the note at the top).
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD NO_ERROR = 0;
constexpr DWORD ERROR_FILE_NOT_FOUND = ENOENT;
constexpr DWORD ERROR_PATH_NOT_FOUND = ENOENT;
constexpr DWORD ERROR_ACCESS_DENIED = EACCES;
constexpr DWORD ERROR_INVALID_HANDLE = EBADF;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = ENOMEM;
constexpr DWORD ERROR_INVALID_PARAMETER = EINVAL;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = ENOBUFS;
constexpr DWORD ERROR_PARTIAL_COPY = EFAULT;
constexpr DWORD ERROR_NOT_SUPPORTED = EOPNOTSUPP;
constexpr DWORD ERROR_BUSY = EBUSY;
// The process a pid named has gone (or the pid now names another process).
constexpr DWORD ERROR_NO_SUCH_PROCESS = ESRCH;

// Version of the system: the Linux flavour reports its own platform id so that the callers
// choose the Linux tables (object types, service names, icons).
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr DWORD VER_PLATFORM_LINUX = 0x4C00;

// ---------------------------------------------------------------------------------------------
// kernel32
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);
BOOL CloseHandle(HANDLE handle);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
HANDLE GetCurrentProcess();
DWORD GetCurrentProcessId();
void Sleep(DWORD milliseconds);
DWORD GetLastError();
void SetLastError(DWORD code);
DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, va_list* arguments);
BOOL ReadProcessMemory(HANDLE process, LPCVOID baseAddress, LPVOID buffer, SIZE_T size,
                       SIZE_T* bytesRead);

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode,
                   LPSECURITY_ATTRIBUTES securityAttributes, DWORD creationDisposition,
                   DWORD flagsAndAttributes, HANDLE templateFile);
DWORD GetFileSize(HANDLE file, LPDWORD fileSizeHigh);
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytesToRead, LPDWORD bytesRead, LPVOID overlapped);
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
// The program's own file when module is null.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

DWORD GetVersion();
BOOL GetVersionExA(LPOSVERSIONINFOA versionInfo);

// ---------------------------------------------------------------------------------------------
// psapi
BOOL EnumProcesses(DWORD* processIds, DWORD cb, DWORD* bytesReturned);
BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD cb, LPDWORD bytesNeeded);
DWORD GetModuleBaseNameA(HANDLE process, HMODULE module, LPSTR baseName, DWORD size);
DWORD GetModuleFileNameExA(HANDLE process, HMODULE module, LPSTR fileName, DWORD size);
BOOL GetModuleInformation(HANDLE process, HMODULE module, LPMODULEINFO moduleInfo, DWORD cb);
BOOL EnumDeviceDrivers(LPVOID* imageBases, DWORD cb, LPDWORD bytesNeeded);
DWORD GetDeviceDriverBaseNameA(LPVOID imageBase, LPSTR baseName, DWORD size);
DWORD GetDeviceDriverFileNameA(LPVOID imageBase, LPSTR fileName, DWORD size);

// Linux extension: the extent of a loaded kernel image as the kernel reports it (the size in
// /proc/modules; _end minus _text for the kernel). A compressed module file's size is not it.
BOOL GetDeviceDriverImageSize(LPVOID imageBase, DWORD_PTR* imageSize);

// ---------------------------------------------------------------------------------------------
// version
DWORD GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD length, LPVOID data);
BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, PUINT length);

#endif  // !_WIN32
