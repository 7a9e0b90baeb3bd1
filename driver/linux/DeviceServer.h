// The helper's device: a Unix socket in a folder only its owner can enter, serving one client at
// a time. Each request is one frame (KvoFrameRequest and its input) answered by one frame
// (KvoFrameReply and its output).
#pragma once

#include <sys/types.h>

#include <string>

#include "driver/linux/HelperRequests.h"

struct TServerOptions {
    std::string SocketPath;  // the device; its folder is created owner-only when missing
    // Gets the byte KVO_LINUX_READY once the device accepts clients, or the reason why it cannot
    // (one line of text); then it is closed.
    int ReadyFd = -1;
    // Started for one user who authenticated: the socket's folder was prepared for that user
    // (UserFolder.h), the device serves that user and root, and the helper stops when that
    // user's connection ends, or when none came within kUserWaitSeconds.
    bool ForUser = false;
    uid_t ServedUid = 0;
};

// How long a helper started for a user waits for that user's first connection.
constexpr int kUserWaitSeconds = 60;

// Serves until SIGTERM, SIGINT or SIGHUP (or, for a user, until that user's connection ends),
// then removes the socket. The process's exit status: 0 after a clean stop, 1 when the device
// could not be set up.
int RunDeviceServer(const TServerOptions& options, THelperRequests& requests);

// Who may use the device: root, and the user it serves (the user the helper runs as, or the
// user it was started for).
bool PeerMayUseDevice(uid_t peer, uid_t served);

// Takes every complete frame from the front of input and appends its reply to output. False
// when the connection must end: a frame whose header cannot be trusted (wrong magic, input
// longer than the protocol allows) is answered and then ends it. A partial frame stays in input.
bool ProcessFrames(std::string& input, THelperRequests& requests, std::string& output);
