// Kvo.sys, the Linux build of the helper: started by the service manager, it serves the
// device until it is stopped.
//
//   Kvo.sys --device PATH [--ready-fd N] [--proc-root DIR] [--kcore FILE] [--kallsyms FILE]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/linux/DeviceServer.h"
#include "driver/linux/HelperRequests.h"

int main(int argc, char** argv) {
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
