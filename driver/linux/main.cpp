// Kvo.sys, the Linux build of the helper: started by the service manager, it serves the
// device until it is stopped.
//
//   Kvo.sys --device PATH [--ready-fd N] [--proc-root DIR] [--kcore FILE] [--kallsyms FILE]
//   Kvo.sys --for-user
//
// The second form is how pkexec starts it for a user who authenticated: it serves that user
// (and root) from the user's own folder, tells the starter on its standard output when the
// device is up, and stops when that user's connection ends. It takes no other option, since
// whoever runs pkexec chooses the arguments.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/linux/DeviceServer.h"
#include "driver/linux/HelperRequests.h"
#include "driver/linux/UserFolder.h"
#include "shared/KvoLinuxHelper.h"

namespace {

// The uid that pkexec names; false when it names none or not a number.
bool AskingUid(uid_t& uid) {
    const char* text = std::getenv(KVO_LINUX_ASKING_UID);
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (errno || *end || text[0] == '-' || value >= static_cast<uid_t>(-1)) return false;
    uid = static_cast<uid_t>(value);
    return true;
}

// Writes why the helper for a user cannot start where its starter reads, and fails.
int RefuseToStart(const std::string& reason) {
    std::fprintf(stderr, "Kvo: %s\n", reason.c_str());
    std::printf("%s\n", reason.c_str());
    return 1;
}

int ServeUser() {
    uid_t uid = 0;
    if (geteuid() != 0 || getuid() != 0) return RefuseToStart("it must be started as root");
    if (!AskingUid(uid)) return RefuseToStart(KVO_LINUX_ASKING_UID " names no user");
    std::string reason;
    TServerOptions server;
    server.SocketPath = PrepareUserDeviceFolder(KVO_LINUX_RUN_ROOT, uid, reason);
    if (server.SocketPath.empty()) return RefuseToStart(reason);
    std::fflush(stdout);
    server.ReadyFd = dup(STDOUT_FILENO);  // closed once the starter has its answer
    server.ForUser = true;
    server.ServedUid = uid;
    if (server.ReadyFd < 0) return RefuseToStart("no standard output to answer on");
    std::freopen("/dev/null", "w", stdout);
    THelperSources sources;
    THelperRequests requests(sources);
    return RunDeviceServer(server, requests);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], KVO_LINUX_FOR_USER_OPTION) == 0) {
        if (argc != 2) return RefuseToStart(KVO_LINUX_FOR_USER_OPTION " takes no other option");
        return ServeUser();
    }
    TServerOptions server;
    THelperSources sources;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "Kvo: %s needs a value\n", option.c_str());
            return 2;
        }
        const std::string value = argv[++i];
        if (option == "--device") {
            server.SocketPath = value;
        } else if (option == "--ready-fd") {
            char* end = nullptr;
            const long fd = std::strtol(value.c_str(), &end, 10);
            if (!end || *end || fd < 0 || fd > 1024) return 2;
            server.ReadyFd = static_cast<int>(fd);
        } else if (option == "--proc-root") {
            sources.ProcRoot = value;
        } else if (option == "--kcore") {
            sources.KcorePath = value;
        } else if (option == "--kallsyms") {
            sources.KallsymsPath = value;
        } else {
            std::fprintf(stderr, "Kvo: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (server.SocketPath.empty()) {
        std::fprintf(stderr, "Kvo: no --device given\n");
        return 2;
    }
    THelperRequests requests(sources);
    return RunDeviceServer(server, requests);
}
