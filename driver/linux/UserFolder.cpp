#include "driver/linux/UserFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/linux/UniqueFd.h"
#include "shared/KvoLinuxHelper.h"
#include "shared/KvoProtocol.h"

namespace {

std::string Failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Opens name below parent (or the absolute path when parent is AT_FDCWD), creating it with
// mode when missing; a symbolic link is never followed. -1 with the reason on failure.
int OpenOrMake(int parent, const std::string& name, mode_t mode, std::string& reason) {
    if (mkdirat(parent, name.c_str(), mode) != 0 && errno != EEXIST) {
        reason = Failure("cannot create", name);
        return -1;
    }
    const int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) reason = Failure("cannot open", name);
    return fd;
}

// Gives the open folder its owner and mode; refuses a folder that someone other than root or
// the intended owner made.
bool Settle(int fd, const std::string& path, uid_t owner, mode_t mode, std::string& reason) {
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode)) {
        reason = path + " is not a folder";
        return false;
    }
    if (info.st_uid != 0 && info.st_uid != owner) {
        reason = path + " belongs to someone else";
        return false;
    }
    if (info.st_uid != owner && fchown(fd, owner, static_cast<gid_t>(-1)) != 0) {
        reason = Failure("cannot hand over", path);
        return false;
    }
    if ((info.st_mode & 07777) != mode && fchmod(fd, mode) != 0) {
        reason = Failure("cannot set the mode of", path);
        return false;
    }
    return true;
}

}  // namespace

std::string PrepareUserDeviceFolder(const std::string& runRoot, uid_t uid, std::string& reason) {
    const std::string users = runRoot + "/" KVO_LINUX_USER_FOLDERS;
    const std::string own = users + "/" + std::to_string(uid);
    const vlinux::UniqueFd root(OpenOrMake(AT_FDCWD, runRoot, 0755, reason));
    if (root.Get() < 0 || !Settle(root.Get(), runRoot, 0, 0755, reason)) return std::string();
    const vlinux::UniqueFd all(OpenOrMake(root.Get(), KVO_LINUX_USER_FOLDERS, 0755, reason));
    if (all.Get() < 0 || !Settle(all.Get(), users, 0, 0755, reason)) return std::string();
    const vlinux::UniqueFd mine(OpenOrMake(all.Get(), std::to_string(uid), 0700, reason));
    if (mine.Get() < 0 || !Settle(mine.Get(), own, uid, 0700, reason)) return std::string();
    return own + "/" KVO_SERVICE_NAME;
}

void RemoveUserDeviceFolder(const std::string& socketPath) {
    const size_t slash = socketPath.rfind('/');
    if (slash != std::string::npos && slash > 0) rmdir(socketPath.substr(0, slash).c_str());
}
