#include "program/kernel/DriverControl.h"

#include <cstdio>
#include <set>

#include "shared/KvoProtocol.h"

const char* const kDriverServiceName = KVO_SERVICE_NAME;
const char* const kDriverFileName = KVO_IMAGE_FILE_NAME;

namespace {

// Closes a service or manager handle at scope end.
class TServiceHandleClose {
public:
    explicit TServiceHandleClose(SC_HANDLE handle) : handle_(handle) {}
    ~TServiceHandleClose()
    {
        if (handle_) CloseServiceHandle(handle_);
    }
    TServiceHandleClose(const TServiceHandleClose&) = delete;
    TServiceHandleClose& operator=(const TServiceHandleClose&) = delete;
    SC_HANDLE Get() const { return handle_; }

private:
    SC_HANDLE handle_;
};

// The services this process started. Only these are stopped again: a second viewer that found
// the helper running (and its device busy) leaves the first viewer's helper alone.
std::set<AnsiString>& StartedHere()
{
    static std::set<AnsiString> names;
    return names;
}

SC_HANDLE OpenLocalManager()
{
    return OpenSCManagerA(nullptr, SERVICES_ACTIVE_DATABASEA, SC_MANAGER_ALL_ACCESS);
}

}  // namespace

bool CreateDriverService(SC_HANDLE manager, const AnsiString& name, const AnsiString& imagePath)
{
    TServiceHandleClose service(
        CreateServiceA(manager, name.c_str(), name.c_str(), SERVICE_ALL_ACCESS,
                       SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL,
                       imagePath.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
    return service.Get() != nullptr;
}

bool StartDriverService(SC_HANDLE manager, const AnsiString& name)
{
    TServiceHandleClose service(OpenServiceA(manager, name.c_str(), SERVICE_ALL_ACCESS));
    if (!service.Get()) return false;
    if (StartServiceA(service.Get(), 0, nullptr)) {
        StartedHere().insert(name);
        return true;
    }
    return GetLastError() == ERROR_SERVICE_ALREADY_RUNNING;
}

bool StopDriverService(SC_HANDLE manager, const AnsiString& name)
{
    TServiceHandleClose service(OpenServiceA(manager, name.c_str(), SERVICE_ALL_ACCESS));
    if (!service.Get()) return false;
    SERVICE_STATUS status{};
    return ControlService(service.Get(), SERVICE_CONTROL_STOP, &status) != FALSE;
}

bool DeleteDriverService(SC_HANDLE manager, const AnsiString& name)
{
    TServiceHandleClose service(OpenServiceA(manager, name.c_str(), SERVICE_ALL_ACCESS));
    if (!service.Get()) return false;
    return DeleteService(service.Get()) != FALSE;
}

AnsiString DriverDevicePath(const AnsiString& name)
{
    char path[KVO_DEVICE_PATH_CAPACITY];
    const char* format =
        LOBYTE(GetVersion()) < 5 ? KVO_DEVICE_PATH_FORMAT_NT4 : KVO_DEVICE_PATH_FORMAT_W2K;
    std::snprintf(path, sizeof path, format, name.c_str());
    return path;
}

HANDLE OpenDriverDevice(const AnsiString& name)
{
    return CreateFileA(DriverDevicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

AnsiString DriverImagePath(const AnsiString& programFile)
{
    const size_t separator = programFile.find_last_of("/\\");
    const AnsiString folder =
        separator == AnsiString::npos ? AnsiString() : programFile.substr(0, separator + 1);
    return folder + kDriverFileName;
}

AnsiString OwnDriverPath()
{
    char path[MAX_LONG_PATH + 1] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_LONG_PATH);
    return InstalledDriverPath(AnsiString(path, length < MAX_LONG_PATH ? length : MAX_LONG_PATH));
}

int InstallAndOpenDriver(const AnsiString& name, const AnsiString& imagePath, HANDLE& handle,
                         DWORD& error)
{
    TServiceHandleClose manager(OpenLocalManager());
    if (!manager.Get()) {
        error = GetLastError();
        return 0;
    }
    // A service of that name left by an earlier run goes first (it is not stopped first).
    DeleteDriverService(manager.Get(), name);
    CreateDriverService(manager.Get(), name, imagePath);
    StartDriverService(manager.Get(), name);
    handle = OpenDriverDevice(name);
    error = GetLastError();
    return 0;
}

bool RemoveDriverService(const AnsiString& name)
{
    if (!StartedHere().count(name)) return false;  // another viewer's, or none
    TServiceHandleClose manager(OpenLocalManager());
    if (!manager.Get()) return false;
    if (!StopDriverService(manager.Get(), name)) return false;
    StartedHere().erase(name);
    // A service that another viewer's start deleted while it ran went with its stop.
    return DeleteDriverService(manager.Get(), name) ||
           GetLastError() == ERROR_SERVICE_DOES_NOT_EXIST;
}
