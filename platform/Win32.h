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

// The system's own headers, lean: WIN32_LEAN_AND_MEAN, NOMINMAX and the oldest _WIN32_WINNT with
// every call the program makes come from the build. What they lack is declared below.
#include <windows.h>
#include <psapi.h>
#include <winioctl.h>

// The system's headers name their A/W pairs by macros; the window classes have members of the
// same names, which those macros must not rename.
#undef MessageBox

// The process a pid named has gone (or the pid now names another process): what the system
// itself answers when a pid names no process.
#ifndef ERROR_NO_SUCH_PROCESS
#define ERROR_NO_SUCH_PROCESS ERROR_INVALID_PARAMETER
#endif

// psapi.dll's calls are bound when first made (platform/win32/PsapiCalls.cpp): NT 4.0 has the
// library only where it was installed. Whether it could be loaded:
bool PsapiAvailable();

// ---------------------------------------------------------------------------------------------
// The native layer (ntdll). Its calls are looked up in ntdll.dll at run time (platform/win32/):
// the import libraries of the oldest systems do not all export them.
typedef LONG NTSTATUS;
inline bool NT_SUCCESS(NTSTATUS status)
{
    return status >= 0;
}
// Some of these are already macros of the system's headers.
#ifndef STATUS_SUCCESS
#define STATUS_SUCCESS ((NTSTATUS)0x00000000L)
#endif
#ifndef STATUS_INVALID_INFO_CLASS
#define STATUS_INVALID_INFO_CLASS ((NTSTATUS)0xC0000003L)
#endif
#ifndef STATUS_INFO_LENGTH_MISMATCH
#define STATUS_INFO_LENGTH_MISMATCH ((NTSTATUS)0xC0000004L)
#endif
#ifndef STATUS_NOT_IMPLEMENTED
#define STATUS_NOT_IMPLEMENTED ((NTSTATUS)0xC0000002L)
#endif
#ifndef STATUS_INVALID_DEVICE_REQUEST
#define STATUS_INVALID_DEVICE_REQUEST ((NTSTATUS)0xC0000010L)
#endif
#ifndef STATUS_ACCESS_DENIED
#define STATUS_ACCESS_DENIED ((NTSTATUS)0xC0000022L)
#endif
#ifndef STATUS_BUFFER_TOO_SMALL
#define STATUS_BUFFER_TOO_SMALL ((NTSTATUS)0xC0000023L)
#endif

// The handle table: class 16 lists every open handle of the machine, one entry each (the
// x86 layout of NT 4.0 and Windows 2000: 16 bytes).
constexpr ULONG SystemHandleInformation = 16;

struct SYSTEM_HANDLE_TABLE_ENTRY_INFO {
    ULONG ProcessId;
    BYTE ObjectTypeNumber;
    BYTE Flags;  // HANDLE_FLAG_INHERITABLE_ENTRY, protect-from-close
    USHORT Handle;
    ULONG_PTR Object;  // the object's body in kernel memory
    ACCESS_MASK GrantedAccess;
};
struct SYSTEM_HANDLE_INFORMATION {
    ULONG NumberOfHandles;
    SYSTEM_HANDLE_TABLE_ENTRY_INFO Handles[1];
};
constexpr BYTE HANDLE_FLAG_INHERITABLE_ENTRY = 0x02;  // the entry's OBJ_INHERIT bit

// The process information classes the program reads.
constexpr ULONG ProcessBasicInformation = 0;
constexpr ULONG ProcessDefaultHardErrorMode = 12;

struct PROCESS_BASIC_INFORMATION {
    NTSTATUS ExitStatus;
    ULONG_PTR PebBaseAddress;  // the process environment block, in the process's memory
    ULONG_PTR AffinityMask;
    LONG BasePriority;
    ULONG_PTR UniqueProcessId;
    ULONG_PTR InheritedFromUniqueProcessId;  // the parent, as recorded at creation
};

NTSTATUS NtQuerySystemInformation(ULONG informationClass, LPVOID buffer, ULONG length,
                                  ULONG* returnLength);
NTSTATUS NtQueryInformationProcess(HANDLE process, ULONG informationClass, LPVOID buffer,
                                   ULONG length, ULONG* returnLength);

#else

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdarg>

// ---------------------------------------------------------------------------------------------
// Types
// The system's calling convention: the C one here.
#define WINAPI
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
// Room for the longest path this platform gives: Linux paths are up to 4,096 bytes, and the
// kernel may append a mark such as " (deleted)" to one.
#define MAX_LONG_PATH (4096 + 128)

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
constexpr DWORD ERROR_GEN_FAILURE = EIO;
constexpr DWORD ERROR_INVALID_DATA = EBADMSG;
// The process a pid named has gone (or the pid now names another process).
constexpr DWORD ERROR_NO_SUCH_PROCESS = ESRCH;

// Version of the system: the Linux flavour reports its own platform id (VER_PLATFORM_LINUX,
// below) so that the callers choose the Linux tables (object types, service names, icons).
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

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

// UTF-16 to the ANSI code page, which is UTF-8 in the Linux flavour (CP_ACP and CP_UTF8 alike;
// other code pages fail with ERROR_INVALID_PARAMETER). wideCount -1 reads up to and including
// the terminating 0. A surrogate without its partner becomes U+FFFD. With multiBytes 0 the
// length needed is returned and nothing is written; a buffer too small fails (0) with
// ERROR_INSUFFICIENT_BUFFER. flags, defaultChar and usedDefaultChar are not used.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_UTF8 = 65001;
int WideCharToMultiByte(UINT codePage, DWORD flags, const WCHAR* wide, int wideCount, LPSTR multi,
                        int multiBytes, LPCSTR defaultChar, BOOL* usedDefaultChar);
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

// ---------------------------------------------------------------------------------------------
// Service control manager, the helper's device, and the native handle table (Linux flavour:
// platform/linux/ServiceManager*, Device*, SystemHandles*).

struct SC_HANDLE__;
typedef SC_HANDLE__* SC_HANDLE;

struct SERVICE_STATUS {
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
};
typedef SERVICE_STATUS* LPSERVICE_STATUS;

#define SERVICES_ACTIVE_DATABASEA "ServicesActive"

constexpr DWORD DELETE = 0x00010000;
constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000;

// Manager rights.
constexpr DWORD SC_MANAGER_CONNECT = 0x0001;
constexpr DWORD SC_MANAGER_CREATE_SERVICE = 0x0002;
constexpr DWORD SC_MANAGER_ENUMERATE_SERVICE = 0x0004;
constexpr DWORD SC_MANAGER_LOCK = 0x0008;
constexpr DWORD SC_MANAGER_QUERY_LOCK_STATUS = 0x0010;
constexpr DWORD SC_MANAGER_MODIFY_BOOT_CONFIG = 0x0020;
constexpr DWORD SC_MANAGER_ALL_ACCESS = 0x000F003F;

// Service rights.
constexpr DWORD SERVICE_QUERY_CONFIG = 0x0001;
constexpr DWORD SERVICE_CHANGE_CONFIG = 0x0002;
constexpr DWORD SERVICE_QUERY_STATUS = 0x0004;
constexpr DWORD SERVICE_ENUMERATE_DEPENDENTS = 0x0008;
constexpr DWORD SERVICE_START = 0x0010;
constexpr DWORD SERVICE_STOP = 0x0020;
constexpr DWORD SERVICE_PAUSE_CONTINUE = 0x0040;
constexpr DWORD SERVICE_INTERROGATE = 0x0080;
constexpr DWORD SERVICE_USER_DEFINED_CONTROL = 0x0100;
constexpr DWORD SERVICE_ALL_ACCESS = 0x000F01FF;

// Service types, start types, error control.
constexpr DWORD SERVICE_KERNEL_DRIVER = 0x00000001;
constexpr DWORD SERVICE_FILE_SYSTEM_DRIVER = 0x00000002;
constexpr DWORD SERVICE_WIN32_OWN_PROCESS = 0x00000010;
constexpr DWORD SERVICE_BOOT_START = 0;
constexpr DWORD SERVICE_SYSTEM_START = 1;
constexpr DWORD SERVICE_AUTO_START = 2;
constexpr DWORD SERVICE_DEMAND_START = 3;
constexpr DWORD SERVICE_DISABLED = 4;
constexpr DWORD SERVICE_ERROR_IGNORE = 0;
constexpr DWORD SERVICE_ERROR_NORMAL = 1;
constexpr DWORD SERVICE_ERROR_SEVERE = 2;
constexpr DWORD SERVICE_ERROR_CRITICAL = 3;

// Controls, states, accepted controls.
constexpr DWORD SERVICE_CONTROL_STOP = 0x00000001;
constexpr DWORD SERVICE_CONTROL_INTERROGATE = 0x00000004;
constexpr DWORD SERVICE_STOPPED = 1;
constexpr DWORD SERVICE_START_PENDING = 2;
constexpr DWORD SERVICE_STOP_PENDING = 3;
constexpr DWORD SERVICE_RUNNING = 4;
constexpr DWORD SERVICE_ACCEPT_STOP = 0x00000001;

// The service manager's own errors: no errno counterpart, so they keep their Win32 numbers,
// above the errno range. FormatMessageA knows their texts.
constexpr DWORD ERROR_INVALID_SERVICE_CONTROL = 1052;
constexpr DWORD ERROR_SERVICE_REQUEST_TIMEOUT = 1053;
constexpr DWORD ERROR_SERVICE_ALREADY_RUNNING = 1056;
constexpr DWORD ERROR_SERVICE_DISABLED = 1058;
constexpr DWORD ERROR_SERVICE_DOES_NOT_EXIST = 1060;
constexpr DWORD ERROR_SERVICE_CANNOT_ACCEPT_CTRL = 1061;
constexpr DWORD ERROR_SERVICE_NOT_ACTIVE = 1062;
constexpr DWORD ERROR_DATABASE_DOES_NOT_EXIST = 1065;
constexpr DWORD ERROR_SERVICE_SPECIFIC_ERROR = 1066;
constexpr DWORD ERROR_SERVICE_MARKED_FOR_DELETE = 1072;
constexpr DWORD ERROR_SERVICE_EXISTS = 1073;
// A device answered a request with a status that has no closer Win32 error.
constexpr DWORD ERROR_INVALID_FUNCTION = ENOSYS;
// The helper's device is held by another client (it serves one at a time).
constexpr DWORD ERROR_SHARING_VIOLATION = EBUSY;

SC_HANDLE OpenSCManagerA(LPCSTR machineName, LPCSTR databaseName, DWORD desiredAccess);
SC_HANDLE CreateServiceA(SC_HANDLE manager, LPCSTR serviceName, LPCSTR displayName,
                         DWORD desiredAccess, DWORD serviceType, DWORD startType,
                         DWORD errorControl, LPCSTR binaryPathName, LPCSTR loadOrderGroup,
                         LPDWORD tagId, LPCSTR dependencies, LPCSTR serviceStartName,
                         LPCSTR password);
SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR serviceName, DWORD desiredAccess);
BOOL StartServiceA(SC_HANDLE service, DWORD argumentCount, LPCSTR* arguments);
BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status);
BOOL QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status);
BOOL DeleteService(SC_HANDLE service);
BOOL CloseServiceHandle(SC_HANDLE handle);

// An overlapped request: Internal holds its status (STATUS_PENDING until it completes) and
// InternalHigh its byte count.
struct OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
typedef OVERLAPPED* LPOVERLAPPED;
constexpr DWORD ERROR_IO_PENDING = EINPROGRESS;
constexpr DWORD ERROR_IO_INCOMPLETE = EALREADY;

// The helper's device: CreateFileA of "\\.\Global\NAME" or "\\.\NAME" opens it; each call is
// one request and its reply. With an OVERLAPPED the request is sent and the call fails with
// ERROR_IO_PENDING; GetOverlappedResult then waits for its reply. Replies come in the order
// the requests were sent, so many requests can be on their way at once.
BOOL DeviceIoControl(HANDLE device, DWORD ioControlCode, LPVOID inBuffer, DWORD inBufferSize,
                     LPVOID outBuffer, DWORD outBufferSize, LPDWORD bytesReturned,
                     LPVOID overlapped);
BOOL GetOverlappedResult(HANDLE device, LPOVERLAPPED overlapped, LPDWORD bytesTransferred,
                         BOOL wait);

// Native status values.
constexpr NTSTATUS STATUS_SUCCESS = 0;
constexpr NTSTATUS STATUS_PENDING = 0x103;
constexpr NTSTATUS STATUS_PIPE_BROKEN = (NTSTATUS)(int32_t)0xC000014Bu;
constexpr NTSTATUS STATUS_INFO_LENGTH_MISMATCH = (NTSTATUS)(int32_t)0xC0000004u;
constexpr NTSTATUS STATUS_INVALID_INFO_CLASS = (NTSTATUS)(int32_t)0xC0000003u;
constexpr NTSTATUS STATUS_ACCESS_VIOLATION = (NTSTATUS)(int32_t)0xC0000005u;
constexpr NTSTATUS STATUS_INVALID_PARAMETER = (NTSTATUS)(int32_t)0xC000000Du;
constexpr NTSTATUS STATUS_INVALID_DEVICE_REQUEST = (NTSTATUS)(int32_t)0xC0000010u;
constexpr NTSTATUS STATUS_ACCESS_DENIED = (NTSTATUS)(int32_t)0xC0000022u;
constexpr NTSTATUS STATUS_BUFFER_TOO_SMALL = (NTSTATUS)(int32_t)0xC0000023u;
constexpr NTSTATUS STATUS_SHARING_VIOLATION = (NTSTATUS)(int32_t)0xC0000043u;
constexpr NTSTATUS STATUS_NO_MEMORY = (NTSTATUS)(int32_t)0xC0000017u;
inline bool NT_SUCCESS(NTSTATUS status)
{
    return static_cast<int32_t>(status) >= 0;
}

// The handle table. Class 16 lists every open descriptor of the machine (one process's:
// QueryProcessHandles, platform/ProcessHelpers.h). A buffer too small for the table gives
// STATUS_INFO_LENGTH_MISMATCH with the size needed in returnLength; grow it and ask again.
constexpr ULONG SystemHandleInformation = 16;

// One open descriptor in the shape of the NT entry, the object reference pointer-wide: the
// helper's object-name request names it (process id and descriptor).
struct SYSTEM_HANDLE_TABLE_ENTRY_INFO {
    ULONG ProcessId;
    BYTE ObjectTypeNumber;  // LINUX_OBJECT_TYPE_*
    BYTE Flags;             // HANDLE_FLAG_INHERITABLE_ENTRY when not close-on-exec
    ULONG Handle;           // the descriptor (all of it: descriptors go past 65535)
    ULONG_PTR Object;       // the helper's reference: KvoObjectReference(pid, fd)
    ULONG GrantedAccess;    // FILE_READ_DATA / FILE_WRITE_DATA from the open mode
};
struct SYSTEM_HANDLE_INFORMATION {
    ULONG_PTR NumberOfHandles;
    SYSTEM_HANDLE_TABLE_ENTRY_INFO Handles[1];
};
constexpr BYTE HANDLE_FLAG_INHERITABLE_ENTRY = 0x02;  // the entry's OBJ_INHERIT bit
constexpr ULONG FILE_READ_DATA = 0x0001;
constexpr ULONG FILE_WRITE_DATA = 0x0002;

NTSTATUS NtQuerySystemInformation(ULONG informationClass, LPVOID buffer, ULONG length,
                                  ULONG* returnLength);

#endif  // !_WIN32

// ---------------------------------------------------------------------------------------------
// Names of both flavours: the shared code chooses the Linux tables by them.

// The platform id that GetVersionExA reports in the Linux flavour; Windows never reports it.
constexpr DWORD VER_PLATFORM_LINUX = 0x4C00;

// Object type numbers of the Linux handle table: what a descriptor refers to. Suggested type
// names follow each number.
constexpr BYTE LINUX_OBJECT_TYPE_UNKNOWN = 0;       // "<Unknown type>"
constexpr BYTE LINUX_OBJECT_TYPE_FILE = 1;          // "File"
constexpr BYTE LINUX_OBJECT_TYPE_DIRECTORY = 2;     // "Directory"
constexpr BYTE LINUX_OBJECT_TYPE_CHAR_DEVICE = 3;   // "CharDevice"
constexpr BYTE LINUX_OBJECT_TYPE_BLOCK_DEVICE = 4;  // "BlockDevice"
constexpr BYTE LINUX_OBJECT_TYPE_PIPE = 5;          // "Pipe" (pipes and FIFOs)
constexpr BYTE LINUX_OBJECT_TYPE_SOCKET = 6;        // "Socket"
constexpr BYTE LINUX_OBJECT_TYPE_SYMLINK = 7;       // "SymbolicLink" (an O_PATH descriptor)
constexpr BYTE LINUX_OBJECT_TYPE_EVENTFD = 8;       // "EventFd"
constexpr BYTE LINUX_OBJECT_TYPE_EPOLL = 9;         // "EventPoll"
constexpr BYTE LINUX_OBJECT_TYPE_TIMERFD = 10;      // "TimerFd"
constexpr BYTE LINUX_OBJECT_TYPE_SIGNALFD = 11;     // "SignalFd"
constexpr BYTE LINUX_OBJECT_TYPE_INOTIFY = 12;      // "Inotify"
constexpr BYTE LINUX_OBJECT_TYPE_FANOTIFY = 13;     // "Fanotify"
constexpr BYTE LINUX_OBJECT_TYPE_PIDFD = 14;        // "PidFd"
constexpr BYTE LINUX_OBJECT_TYPE_USERFAULTFD = 15;  // "UserFaultFd"
constexpr BYTE LINUX_OBJECT_TYPE_IO_URING = 16;     // "IoUring"
constexpr BYTE LINUX_OBJECT_TYPE_PERF_EVENT = 17;   // "PerfEvent"
constexpr BYTE LINUX_OBJECT_TYPE_BPF = 18;          // "Bpf" (maps, programs, links)
constexpr BYTE LINUX_OBJECT_TYPE_ANON_OTHER = 19;   // "AnonInode" (any other anonymous kind)
constexpr BYTE LINUX_OBJECT_TYPE_COUNT = 20;

// Room for the longest path the platform gives (on NT, MAX_PATH).
#ifndef MAX_LONG_PATH
#define MAX_LONG_PATH MAX_PATH
#endif
