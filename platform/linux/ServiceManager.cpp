#include "platform/linux/ServiceManager.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/linux/Device.h"
#include "platform/linux/Handles.h"
#include "platform/linux/ServiceManagerProcess.h"
#include "platform/linux/UniqueFd.h"

namespace vlinux {

namespace {

// Rights that only read the registry; everything else changes it and needs root.
constexpr DWORD kManagerReadRights =
    SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS;
constexpr DWORD kServiceReadRights = SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS |
                                     SERVICE_ENUMERATE_DEPENDENTS | SERVICE_INTERROGATE;

const char kConfigFile[] = "config";
// Holds the helper's pid and start time as decimal text, written after a successful start. It can
// outlive the helper, so read it through ReadRunning, which checks the process too.
const char kStateFile[] = "state";
// An empty file whose existence is the whole message. While it is there the service can be neither
// started, created again nor deleted a second time.
const char kDeleteMark[] = "delete-pending";

// What a manager handle refers to. Access is fixed when the handle is opened, and CreateServiceA
// tests it.
class ManagerObject : public HandleObject {
public:
    explicit ManagerObject(DWORD access) : Access(access) {}
    DWORD Access;
};

// What a service handle refers to. It keeps the name and no configuration, so after a delete the
// calls on it fail with ERROR_SERVICE_DOES_NOT_EXIST, and if the name is created again the old
// handle acts on the new service.
class ServiceObject : public HandleObject {
public:
    ServiceObject(std::string name, DWORD access) : Name(std::move(name)), Access(access) {}
    std::string Name;
    DWORD Access;
};

// The contents of a service's config file. The defaults do not survive ReadConfig: a numeric key
// absent from the file is read as 0, not as the value given here.
struct ServiceConfig {
    std::string DisplayName;
    DWORD Type = SERVICE_KERNEL_DRIVER;
    DWORD StartType = SERVICE_DEMAND_START;
    DWORD ErrorControl = SERVICE_ERROR_NORMAL;
    std::string ImagePath;
};

bool HasRoot() { return geteuid() == 0; }

// The name becomes a folder name inside the registry, so a slash must not pass, nor the two names
// that mean the folder itself and its parent: "my-drv.1" is accepted, "a/b" and ".." are not.
// Plain character ranges keep the answer independent of the locale.
bool ValidServiceName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name == "." || name == "..") return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-' || c == '.';
    });
}

std::string ServiceFolder(const std::string& name) { return ServiceRegistryFolder() + "/" + name; }
std::string ServiceFile(const std::string& name, const char* file) {
    return ServiceFolder(name) + "/" + file;
}

// Looks at the path itself without following a link, so a dangling link counts as existing. A path
// that cannot be examined, for example for lack of permission, counts as absent.
bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

// A folder of root's with exactly the mode given.
bool MakeRootFolder(const std::string& path, mode_t mode) {
    if (mkdir(path.c_str(), mode) != 0 && errno != EEXIST) return false;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return (info.st_mode & 07777) == mode || chmod(path.c_str(), mode) == 0;
}

// Written whole or not at all: a reader never sees half a file.
bool WriteFileAtomically(const std::string& path, const std::string& text) {
    const std::string temporary = path + ".new";
    bool written = false;
    {
        const UniqueFd fd(open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!fd.Valid()) return false;
        written = write(fd.Get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// Fills config from the key=value lines that ConfigText writes. It needs no lock, since the file
// is replaced by rename and so is read either old or new.
bool ReadConfig(const std::string& name, ServiceConfig& config) {
    std::ifstream file(ServiceFile(name, kConfigFile));
    if (!file) return false;
    std::map<std::string, std::string> values;
    std::string line;
    while (std::getline(file, line)) {
        const size_t equals = line.find('=');
        // Splits at the first equals sign, so a value may contain more of them:
        // "ImagePath=/opt/a=b" gives the path "/opt/a=b". Lines without one are skipped, and the
        // last of several equal keys wins.
        if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    // Indexing the map yields an empty string for a missing key, which strtoul below turns into 0.
    config.DisplayName = values["DisplayName"];
    config.ImagePath = values["ImagePath"];
    config.Type = static_cast<DWORD>(std::strtoul(values["Type"].c_str(), nullptr, 10));
    config.StartType = static_cast<DWORD>(std::strtoul(values["Start"].c_str(), nullptr, 10));
    config.ErrorControl =
        static_cast<DWORD>(std::strtoul(values["ErrorControl"].c_str(), nullptr, 10));
    // The image path is the one value a service cannot do without; a file lacking it is treated
    // like no configuration at all.
    return !config.ImagePath.empty();
}

// The keys must stay the same as those ReadConfig looks up. Values are written without escaping,
// so a newline in one would start a new line; CreateServiceA refuses such values beforehand.
std::string ConfigText(const ServiceConfig& config) {
    std::ostringstream text;
    text << "DisplayName=" << config.DisplayName << "\n"
         << "Type=" << config.Type << "\n"
         << "Start=" << config.StartType << "\n"
         << "ErrorControl=" << config.ErrorControl << "\n"
         << "ImagePath=" << config.ImagePath << "\n";
    return text.str();
}

bool ReadRunning(const std::string& name, RunningState& state) {
    std::ifstream file(ServiceFile(name, kStateFile));
    long long pid = 0;
    if (!file || !(file >> pid >> state.StartTime) || pid <= 0) return false;
    state.Pid = static_cast<pid_t>(pid);
    if (IsRunning(state)) return true;
    // A helper of ours that has ended is reaped as soon as anyone asks after it.
    ReapIfChild(state.Pid);
    return false;
}

bool RemoveServiceFolder(const std::string& name) {
    for (const char* file : {kConfigFile, kStateFile, kDeleteMark})
        unlink(ServiceFile(name, file).c_str());
    return rmdir(ServiceFolder(name).c_str()) == 0;
}

// The registry lock, held for the scope.
class RegistryLock {
public:
    RegistryLock()
        : fd_(open((ServiceRegistryFolder() + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC,
                   0600)) {
        if (fd_.Valid()) {
            while (flock(fd_.Get(), LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    bool Held() const { return fd_.Valid(); }

private:
    UniqueFd fd_;  // closing it releases the lock
};

SC_HANDLE ToScHandle(HANDLE handle) { return reinterpret_cast<SC_HANDLE>(handle); }
HANDLE ToHandle(SC_HANDLE handle) { return reinterpret_cast<HANDLE>(handle); }

ManagerObject* ManagerOf(SC_HANDLE handle) {
    auto* manager = HandleAs<ManagerObject>(ToHandle(handle));
    if (!manager) SetLastError(ERROR_INVALID_HANDLE);
    return manager;
}

ServiceObject* ServiceOf(SC_HANDLE handle, DWORD right) {
    auto* service = HandleAs<ServiceObject>(ToHandle(handle));
    if (!service) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Every bit of right must have been granted. A right of 0 passes for any service handle, which
    // ControlService uses to report an unknown control with its own error.
    if ((service->Access & right) != right) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return service;
}

// Just running and stopped are reported, with no pending states, since a start and a stop both do
// their waiting inside the call. A null status is accepted, so ControlService can be called
// without one.
void FillStatus(LPSERVICE_STATUS status, const ServiceConfig& config, bool running) {
    if (!status) return;
    *status = SERVICE_STATUS{};
    status->dwServiceType = config.Type;
    status->dwCurrentState = running ? SERVICE_RUNNING : SERVICE_STOPPED;
    status->dwControlsAccepted = running ? SERVICE_ACCEPT_STOP : 0;
}

}  // namespace

std::string ServiceRegistryFolder() { return RunRoot() + "/services"; }

}  // namespace vlinux

using namespace vlinux;

SC_HANDLE OpenSCManagerA(LPCSTR machineName, LPCSTR databaseName, DWORD desiredAccess) {
    if (machineName && *machineName) {
        SetLastError(ERROR_NOT_SUPPORTED);  // the local machine only
        return nullptr;
    }
    if (databaseName && std::strcmp(databaseName, SERVICES_ACTIVE_DATABASEA) != 0) {
        SetLastError(ERROR_DATABASE_DOES_NOT_EXIST);
        return nullptr;
    }
    if ((desiredAccess & ~kManagerReadRights) != 0) {
        if (!HasRoot()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        // Everyone may pass through the run root to a folder of their own below it (a helper
        // started for a user serves there); the registry itself is root's alone.
        if (!MakeRootFolder(RunRoot(), 0755) || !MakeRootFolder(ServiceRegistryFolder(), 0700)) {
            SetLastError(static_cast<DWORD>(errno));
            return nullptr;
        }
    }
    return ToScHandle(RegisterHandle(std::make_unique<ManagerObject>(desiredAccess)));
}

SC_HANDLE CreateServiceA(SC_HANDLE manager, LPCSTR serviceName, LPCSTR displayName,
                         DWORD desiredAccess, DWORD serviceType, DWORD startType,
                         DWORD errorControl, LPCSTR binaryPathName, LPCSTR loadOrderGroup,
                         LPDWORD tagId, LPCSTR dependencies, LPCSTR serviceStartName,
                         LPCSTR password) {
    // Load order, tags, dependencies and accounts have no meaning here.
    (void)loadOrderGroup, (void)dependencies, (void)serviceStartName, (void)password;
    if (tagId) *tagId = 0;
    ManagerObject* owner = ManagerOf(manager);
    if (!owner) return nullptr;
    if (!(owner->Access & SC_MANAGER_CREATE_SERVICE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const std::string name = serviceName ? serviceName : "";
    const bool knownType = serviceType == SERVICE_KERNEL_DRIVER ||
                           serviceType == SERVICE_FILE_SYSTEM_DRIVER ||
                           serviceType == SERVICE_WIN32_OWN_PROCESS;
    if (!ValidServiceName(name) || !binaryPathName || !*binaryPathName ||
        std::strchr(binaryPathName, '\n') || (displayName && std::strchr(displayName, '\n')) ||
        !knownType || startType > SERVICE_DISABLED || errorControl > SERVICE_ERROR_CRITICAL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RegistryLock lock;
    if (!lock.Held()) {
        SetLastError(static_cast<DWORD>(errno));
        return nullptr;
    }
    // A service deleted while it ran whose helper has ended since (it crashed, or was killed)
    // goes now: nobody is left to stop it.
    RunningState state;
    if (Exists(ServiceFile(name, kDeleteMark)) && !ReadRunning(name, state))
        RemoveServiceFolder(name);
    if (Exists(ServiceFolder(name))) {
        SetLastError(Exists(ServiceFile(name, kDeleteMark)) ? ERROR_SERVICE_MARKED_FOR_DELETE
                                                            : ERROR_SERVICE_EXISTS);
        return nullptr;
    }
    ServiceConfig config;
    config.DisplayName = displayName ? displayName : name;
    config.Type = serviceType;
    config.StartType = startType;
    config.ErrorControl = errorControl;
    config.ImagePath = binaryPathName;
    if (mkdir(ServiceFolder(name).c_str(), 0700) != 0 ||
        !WriteFileAtomically(ServiceFile(name, kConfigFile), ConfigText(config))) {
        const DWORD error = static_cast<DWORD>(errno);
        RemoveServiceFolder(name);
        SetLastError(error);
        return nullptr;
    }
    return ToScHandle(RegisterHandle(std::make_unique<ServiceObject>(name, desiredAccess)));
}

SC_HANDLE OpenServiceA(SC_HANDLE manager, LPCSTR serviceName, DWORD desiredAccess) {
    if (!ManagerOf(manager)) return nullptr;
    const std::string name = serviceName ? serviceName : "";
    if (!ValidServiceName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Any bit left after masking out the read rights needs root: SERVICE_QUERY_STATUS |
    // SERVICE_START leaves SERVICE_START and is refused to an ordinary user.
    if ((desiredAccess & ~kServiceReadRights) != 0 && !HasRoot()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    ServiceConfig config;
    // Read merely to see that the service exists; the values are dropped, and later calls read
    // them again.
    if (!ReadConfig(name, config)) {
        SetLastError(errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_SERVICE_DOES_NOT_EXIST);
        return nullptr;
    }
    return ToScHandle(RegisterHandle(std::make_unique<ServiceObject>(name, desiredAccess)));
}

BOOL StartServiceA(SC_HANDLE service, DWORD argumentCount, LPCSTR* arguments) {
    ServiceObject* object = ServiceOf(service, SERVICE_START);
    if (!object) return FALSE;
    RegistryLock lock;
    ServiceConfig config;
    RunningState state;
    if (!ReadConfig(object->Name, config)) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return FALSE;
    }
    if (Exists(ServiceFile(object->Name, kDeleteMark))) {
        SetLastError(ERROR_SERVICE_MARKED_FOR_DELETE);
        return FALSE;
    }
    if (config.StartType == SERVICE_DISABLED) {
        SetLastError(ERROR_SERVICE_DISABLED);
        return FALSE;
    }
    if (ReadRunning(object->Name, state)) {
        SetLastError(ERROR_SERVICE_ALREADY_RUNNING);
        return FALSE;
    }
    if (!LaunchHelper(object->Name, config.ImagePath, argumentCount, arguments, state))
        return FALSE;
    const std::string text =
        std::to_string(state.Pid) + " " + std::to_string(state.StartTime) + "\n";
    if (!WriteFileAtomically(ServiceFile(object->Name, kStateFile), text)) {
        const DWORD error = static_cast<DWORD>(errno);
        StopHelper(object->Name, state);  // a helper nobody could stop again is not left behind
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL ControlService(SC_HANDLE service, DWORD control, LPSERVICE_STATUS status) {
    const DWORD right = control == SERVICE_CONTROL_STOP          ? SERVICE_STOP
                        : control == SERVICE_CONTROL_INTERROGATE ? SERVICE_INTERROGATE
                                                                 : 0;
    ServiceObject* object = ServiceOf(service, right);
    if (!object) return FALSE;
    if (right == 0) {
        SetLastError(ERROR_INVALID_SERVICE_CONTROL);
        return FALSE;
    }
    RegistryLock lock;
    ServiceConfig config;
    if (!ReadConfig(object->Name, config)) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return FALSE;
    }
    RunningState state;
    if (!ReadRunning(object->Name, state)) {
        FillStatus(status, config, false);
        SetLastError(ERROR_SERVICE_NOT_ACTIVE);
        return FALSE;
    }
    if (control == SERVICE_CONTROL_INTERROGATE) {
        FillStatus(status, config, true);
        return TRUE;
    }
    StopHelper(object->Name, state);
    unlink(ServiceFile(object->Name, kStateFile).c_str());
    // A service deleted while it ran goes now that it has stopped.
    if (Exists(ServiceFile(object->Name, kDeleteMark))) RemoveServiceFolder(object->Name);
    FillStatus(status, config, false);
    return TRUE;
}

// Takes no lock, so it answers even while a start or stop is under way. Unlike an interrogate
// through ControlService, a stopped service is a success here.
BOOL QueryServiceStatus(SC_HANDLE service, LPSERVICE_STATUS status) {
    ServiceObject* object = ServiceOf(service, SERVICE_QUERY_STATUS);
    if (!object) return FALSE;
    if (!status) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ServiceConfig config;
    if (!ReadConfig(object->Name, config)) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return FALSE;
    }
    RunningState state;
    FillStatus(status, config, ReadRunning(object->Name, state));
    return TRUE;
}

BOOL DeleteService(SC_HANDLE service) {
    ServiceObject* object = ServiceOf(service, DELETE);
    if (!object) return FALSE;
    RegistryLock lock;
    if (!Exists(ServiceFile(object->Name, kConfigFile))) {
        SetLastError(ERROR_SERVICE_DOES_NOT_EXIST);
        return FALSE;
    }
    if (Exists(ServiceFile(object->Name, kDeleteMark))) {
        SetLastError(ERROR_SERVICE_MARKED_FOR_DELETE);
        return FALSE;
    }
    RunningState state;
    // A running service keeps its folder, since its state file is needed to stop it. The mark is
    // left instead, and ControlService removes the folder after the stop.
    if (ReadRunning(object->Name, state)) {
        // Deleted when it stops.
        if (!WriteFileAtomically(ServiceFile(object->Name, kDeleteMark), "")) {
            SetLastError(static_cast<DWORD>(errno));
            return FALSE;
        }
        return TRUE;
    }
    if (!RemoveServiceFolder(object->Name)) {
        SetLastError(static_cast<DWORD>(errno));
        return FALSE;
    }
    return TRUE;
}

BOOL CloseServiceHandle(SC_HANDLE handle) {
    HandleObject* object = LookupHandle(ToHandle(handle));
    // Handles of other kinds are refused and stay open. A null object fails both casts and ends
    // here too. Closing a handle neither stops nor deletes the service.
    if (!dynamic_cast<ManagerObject*>(object) && !dynamic_cast<ServiceObject*>(object)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    ReleaseHandle(ToHandle(handle));
    return TRUE;
}
