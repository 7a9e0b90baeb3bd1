// The helper's device: a Unix socket in a folder only its owner can enter, serving one client at
// a time. Each request is one frame (KvoFrameRequest and its input) answered by one frame
// (KvoFrameReply and its output).
#pragma once

#include <sys/types.h>

#include <string>

#include "driver/linux/HelperRequests.h"

struct TServerOptions {
    std::string SocketPath;  // the device; its folder is created owner-only when missing
    int ReadyFd = -1;        // gets one byte once the device accepts clients, then is closed
};

// Serves until SIGTERM, SIGINT or SIGHUP, then removes the socket. The process's exit status:
// 0 after a clean stop, 1 when the device could not be set up.
int RunDeviceServer(const TServerOptions& options, THelperRequests& requests);

// Who may use the device: root, and the user the helper runs as.
bool PeerMayUseDevice(uid_t peer, uid_t helper);

// Takes every complete frame from the front of input and appends its reply to output. False
// when the connection must end: a frame whose header cannot be trusted (wrong magic, input
// longer than the protocol allows) is answered and then ends it. A partial frame stays in input.
bool ProcessFrames(std::string& input, THelperRequests& requests, std::string& output);
