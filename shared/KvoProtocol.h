/* The device-control protocol between Vantorel and its helper driver Kvo.
 *
 * One header for both deliverables: the program (client), the NT kernel driver and the Linux
 * helper. Plain C-compatible declarations only, so that a kernel build can take it as it is.
 *
 * Widths: every layout that carries a kernel address carries a pointer-wide one. A 32-bit build
 * speaks the 4-byte form (4-byte addresses, 8-byte gates); an x86-64 build the 8-byte form
 * (8-byte addresses, 16-byte gates). KVO_ADDRESS and KVO_GATE are the form of this build; the
 * fixed-width forms are declared too, so that either can be decoded anywhere.
 */
#ifndef VANTOREL_SHARED_KVOPROTOCOL_H
#define VANTOREL_SHARED_KVOPROTOCOL_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define KVO_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define KVO_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

/* ---------------------------------------------------------------------------------------------
 * Names
 *
 * The kernel side spells the device and link names as UTF-16 literals of its own kernel's
 * character type (KVO_WIDE in driver/KvoKernel.h). */
#define KVO_SERVICE_NAME "Kvo"        /* service name, display name and device base name */
#define KVO_IMAGE_FILE_NAME "Kvo.sys" /* the driver file in the program's directory */
#define KVO_DEVICE_NAME "\\Device\\Kvo"
#define KVO_LINK_NAME "\\DosDevices\\Kvo"

/* The path user mode opens, filled with KVO_SERVICE_NAME into a 100-character buffer: the first
 * form below major version 5 (NT 4.0), the second from 5 on (Windows 2000 and later). */
#define KVO_DEVICE_PATH_FORMAT_NT4 "\\\\.\\%s"
#define KVO_DEVICE_PATH_FORMAT_W2K "\\\\.\\Global\\%s"
#define KVO_DEVICE_PATH_CAPACITY 100
#define KVO_DEVICE_PATH_NT4 "\\\\.\\Kvo"
#define KVO_DEVICE_PATH_W2K "\\\\.\\Global\\Kvo"

/* ---------------------------------------------------------------------------------------------
 * Device type and control codes: CTL_CODE(0x8700, function, METHOD_BUFFERED, FILE_READ_ACCESS),
 * so input and output share one system buffer and the handle needs read access. */
#define KVO_DEVICE_TYPE 0x8700u
#define KVO_METHOD_BUFFERED 0u
#define KVO_FILE_READ_ACCESS 1u
#define KVO_CTL_CODE(function)                                                               \
    ((uint32_t)((KVO_DEVICE_TYPE << 16) | (KVO_FILE_READ_ACCESS << 14) | ((function) << 2) | \
                KVO_METHOD_BUFFERED))

#define IOCTL_READ_IDT 0x87006000u           /* function 0x800 */
#define IOCTL_GET_SERVICE_COUNT 0x87006004u  /* function 0x801 */
#define IOCTL_READ_SERVICE_TABLE 0x87006008u /* function 0x802 */
#define IOCTL_QUERY_OBJECT_NAME 0x8700600Cu  /* function 0x803 */

KVO_STATIC_ASSERT(KVO_CTL_CODE(0x800u) == IOCTL_READ_IDT, "IOCTL_READ_IDT");
KVO_STATIC_ASSERT(KVO_CTL_CODE(0x801u) == IOCTL_GET_SERVICE_COUNT, "IOCTL_GET_SERVICE_COUNT");
KVO_STATIC_ASSERT(KVO_CTL_CODE(0x802u) == IOCTL_READ_SERVICE_TABLE, "IOCTL_READ_SERVICE_TABLE");
KVO_STATIC_ASSERT(KVO_CTL_CODE(0x803u) == IOCTL_QUERY_OBJECT_NAME, "IOCTL_QUERY_OBJECT_NAME");

/* ---------------------------------------------------------------------------------------------
 * Reply statuses (NTSTATUS values). Every failure reports 0 bytes. */
#define KVO_STATUS_SUCCESS ((int32_t)0x00000000)
#define KVO_STATUS_INVALID_PARAMETER ((int32_t)0xC000000Du)
#define KVO_STATUS_INVALID_DEVICE_REQUEST ((int32_t)0xC0000010u)
#define KVO_STATUS_ACCESS_DENIED ((int32_t)0xC0000022u)
#define KVO_STATUS_BUFFER_TOO_SMALL ((int32_t)0xC0000023u)
/* The Linux helper's own: another client holds the device (it serves one at a time); the
 * kernel does not expose what a request asks for (no /proc/kcore, symbols hidden). */
#define KVO_STATUS_SHARING_VIOLATION ((int32_t)0xC0000043u)
#define KVO_STATUS_NOT_SUPPORTED ((int32_t)0xC00000BBu)
#define KVO_SUCCEEDED(status) ((int32_t)(status) >= 0)

/* ---------------------------------------------------------------------------------------------
 * Widths */
typedef uint32_t KVO_ADDRESS32;
typedef uint64_t KVO_ADDRESS64;

/* The width of an address, from the pointer's range alone: no flavour is asked. */
#if UINTPTR_MAX > 0xFFFFFFFFu
#define KVO_POINTER_BYTES 8
#else
#define KVO_POINTER_BYTES 4
#endif

#pragma pack(push, 1)

/* The 8-byte x86 gate descriptor, as the processor stores it in the IDT. */
typedef struct KVO_GATE32 {
    uint16_t OffsetLow; /* handler offset, bits 0-15 */
    uint16_t Selector;  /* code segment selector; the TSS selector of a task gate */
    uint8_t Reserved;
    uint8_t Attributes;  /* bits 0-2 kind, bit 3 size, bits 5-6 DPL, bit 7 present */
    uint16_t OffsetHigh; /* handler offset, bits 16-31 */
} KVO_GATE32;

/* The 16-byte x86-64 gate descriptor. */
typedef struct KVO_GATE64 {
    uint16_t OffsetLow; /* handler offset, bits 0-15 */
    uint16_t Selector;
    uint8_t Ist;           /* bits 0-2: interrupt stack table index */
    uint8_t Attributes;    /* bits 0-3 kind (0xE interrupt, 0xF trap), 5-6 DPL, 7 present */
    uint16_t OffsetMiddle; /* handler offset, bits 16-31 */
    uint32_t OffsetHigh;   /* handler offset, bits 32-63 */
    uint32_t Reserved;
} KVO_GATE64;

#pragma pack(pop)

KVO_STATIC_ASSERT(sizeof(KVO_GATE32) == 8, "the x86 gate is 8 bytes");
KVO_STATIC_ASSERT(sizeof(KVO_GATE64) == 16, "the x86-64 gate is 16 bytes");

#if KVO_POINTER_BYTES == 8
typedef KVO_ADDRESS64 KVO_ADDRESS;
typedef KVO_GATE64 KVO_GATE;
#else
typedef KVO_ADDRESS32 KVO_ADDRESS;
typedef KVO_GATE32 KVO_GATE;
#endif
KVO_STATIC_ASSERT(sizeof(KVO_ADDRESS) == KVO_POINTER_BYTES, "addresses are pointer-wide");

/* ---------------------------------------------------------------------------------------------
 * Buffer layouts
 *
 * IOCTL_READ_IDT: no input. Output: the table byte for byte, limit + 1 bytes (at most 65,536,
 *   the most a 16-bit limit describes); less room than that: KVO_STATUS_BUFFER_TOO_SMALL.
 *
 * IOCTL_GET_SERVICE_COUNT: no input. Output: one uint32_t count at offset 0 (4 bytes).
 *
 * IOCTL_READ_SERVICE_TABLE: no input. Output: count KVO_ADDRESS routine addresses in
 *   service-number order, immediately followed by count bytes of argument sizes; in all
 *   count x KVO_SERVICE_ENTRY_BYTES bytes (5 per service on 32-bit, 9 on x86-64).
 *
 * IOCTL_QUERY_OBJECT_NAME: input KVO_OBJECT_NAME_REQUEST (further bytes are ignored; fewer:
 *   KVO_STATUS_INVALID_PARAMETER). Output: the name as UTF-16 code units, no terminator and no
 *   length prefix, cut to the output length; never more than KVO_NAME_BUDGET bytes (the Linux
 *   helper: KVO_LINUX_NAME_BUDGET). An implausible object or a fault while examining it:
 *   KVO_STATUS_ACCESS_DENIED.
 *
 * Any other code: KVO_STATUS_INVALID_DEVICE_REQUEST.
 */
#define KVO_IDT_MAX_BYTES 65536u
#define KVO_IDT_MAX_GATES (KVO_IDT_MAX_BYTES / sizeof(KVO_GATE))

#define KVO_SERVICE_COUNT_BYTES 4u
#define KVO_SERVICE_ENTRY_BYTES (sizeof(KVO_ADDRESS) + 1u)

typedef struct KVO_OBJECT_NAME_REQUEST {
    KVO_ADDRESS Object; /* kernel address of the object body (on Linux: the helper's reference) */
} KVO_OBJECT_NAME_REQUEST;
KVO_STATIC_ASSERT(sizeof(KVO_OBJECT_NAME_REQUEST) == sizeof(KVO_ADDRESS), "one address");

#define KVO_NAME_BUDGET 1024u /* bytes of name text (512 UTF-16 code units) at most */
/* The Linux helper's names are paths of up to 4,096 bytes, each byte at most one UTF-16 code
 * unit, with a mark the kernel may append (" (deleted)"): 4,224 code units at most. */
#define KVO_LINUX_NAME_BUDGET 8448u
/* The output room the client offers for a name: room for the longest name of its helper. */
#if KVO_POINTER_BYTES == 8
#define KVO_NAME_CLIENT_BUFFER KVO_LINUX_NAME_BUDGET
#else
#define KVO_NAME_CLIENT_BUFFER 2048u
#endif

/* The object reference of the Linux helper: what its handle table gives as an entry's object,
 * and what an IOCTL_QUERY_OBJECT_NAME request names there. It carries the process id in the
 * upper 32 bits and the descriptor in the lower 32, so it needs the 8-byte form. */
static inline KVO_ADDRESS64 KvoObjectReference(uint32_t processId, uint32_t descriptor)
{
    return ((KVO_ADDRESS64)processId << 32) | descriptor;
}
static inline uint32_t KvoReferenceProcess(KVO_ADDRESS64 reference)
{
    return (uint32_t)(reference >> 32);
}
static inline uint32_t KvoReferenceDescriptor(KVO_ADDRESS64 reference)
{
    return (uint32_t)(reference & 0xFFFFFFFFu);
}

/* Bytes of the service table reply for count services, computed without overflow. */
static inline uint64_t KvoServiceTableBytes(uint32_t count)
{
    return (uint64_t)count * (uint64_t)KVO_SERVICE_ENTRY_BYTES;
}

/* ---------------------------------------------------------------------------------------------
 * Framing of one request over the Linux helper's Unix socket.
 *
 * The client writes a KvoFrameRequest followed by InputLength input bytes; the helper answers
 * with a KvoFrameReply followed by Information output bytes (Information <= OutputLength, and 0
 * whenever Status is a failure). All fields are in host byte order (both ends are on one
 * machine). A request the helper cannot accept (wrong magic or version, lengths above the
 * maxima) is answered with KVO_STATUS_INVALID_PARAMETER and no bytes; a frame cut short ends
 * the connection.
 */
#define KVO_FRAME_REQUEST_MAGIC 0x514F564Bu /* "KVOQ" in memory order */
#define KVO_FRAME_REPLY_MAGIC 0x524F564Bu   /* "KVOR" in memory order */
#define KVO_FRAME_VERSION 1u
#define KVO_FRAME_MAX_INPUT 4096u     /* input bytes of one request at most */
#define KVO_FRAME_MAX_OUTPUT 1048576u /* output bytes of one request at most (1 MiB) */

#pragma pack(push, 1)

typedef struct KvoFrameRequest {
    uint32_t Magic;        /* KVO_FRAME_REQUEST_MAGIC */
    uint16_t Version;      /* KVO_FRAME_VERSION */
    uint16_t Reserved;     /* 0 */
    uint32_t Code;         /* one of the IOCTL_ codes */
    uint32_t InputLength;  /* input bytes that follow, <= KVO_FRAME_MAX_INPUT */
    uint32_t OutputLength; /* output room of the caller, <= KVO_FRAME_MAX_OUTPUT */
} KvoFrameRequest;

typedef struct KvoFrameReply {
    uint32_t Magic;       /* KVO_FRAME_REPLY_MAGIC */
    int32_t Status;       /* a KVO_STATUS_ value */
    uint32_t Information; /* output bytes that follow */
} KvoFrameReply;

#pragma pack(pop)

KVO_STATIC_ASSERT(sizeof(KvoFrameRequest) == 20, "request frame header is 20 bytes");
KVO_STATIC_ASSERT(sizeof(KvoFrameReply) == 12, "reply frame header is 12 bytes");

/* The greeting: the helper answers a new connection, before any request, with one
 * KvoFrameReply whose Information is 0. KVO_STATUS_SUCCESS admits the client; a refusal
 * (KVO_STATUS_SHARING_VIOLATION: another client holds the device; KVO_STATUS_ACCESS_DENIED:
 * the peer may not use it) is followed by the end of the connection. The device is thus opened
 * only when the helper has said yes. A client waits this long for it. */
#define KVO_GREETING_TIMEOUT_MS 5000

#define KVO_FRAME_MAX_REQUEST_BYTES (sizeof(KvoFrameRequest) + KVO_FRAME_MAX_INPUT)
#define KVO_FRAME_MAX_REPLY_BYTES (sizeof(KvoFrameReply) + KVO_FRAME_MAX_OUTPUT)

/* Whether the helper can accept a request header: KVO_STATUS_SUCCESS, or the status of the reply
 * that refuses it. */
static inline int32_t KvoFrameRequestStatus(const KvoFrameRequest* request)
{
    if (request->Magic != KVO_FRAME_REQUEST_MAGIC || request->Version != KVO_FRAME_VERSION ||
        request->InputLength > KVO_FRAME_MAX_INPUT || request->OutputLength > KVO_FRAME_MAX_OUTPUT)
        return KVO_STATUS_INVALID_PARAMETER;
    return KVO_STATUS_SUCCESS;
}

#endif /* VANTOREL_SHARED_KVOPROTOCOL_H */
