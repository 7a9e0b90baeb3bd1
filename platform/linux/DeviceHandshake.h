// The greeting with which the helper answers a new connection to its device socket, before any
// request: one KvoFrameReply with Information 0. KVO_STATUS_SUCCESS admits the client; a
// refusal (another client holds the device, the peer may not use it) is followed by the end
// of the connection. The device is thus opened only when the helper has said yes.
#pragma once

#include <cstdint>

#include "shared/KvoProtocol.h"

// Statuses the Linux helper adds to the protocol's. Another client holds the device (it serves
// one at a time); the kernel does not expose what a request asks for (no /proc/kcore, symbols
// hidden).
#define KVO_LINUX_STATUS_SHARING_VIOLATION ((int32_t)0xC0000043u)
#define KVO_LINUX_STATUS_NOT_SUPPORTED ((int32_t)0xC00000BBu)

// How long a client waits for the greeting.
constexpr int kKvoGreetingTimeoutMs = 5000;
