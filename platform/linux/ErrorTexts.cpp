#include "platform/linux/ErrorTexts.h"

namespace vlinux {

namespace {
struct OwnText {
    DWORD Code;
    const char* Text;
};

// Add a row per code defined above the errno range in platform/Win32.h.
const OwnText kOwnTexts[] = {
    {0, nullptr},
    // The service control manager (platform/linux/ServiceManager.cpp).
    {ERROR_INVALID_SERVICE_CONTROL, "The requested control is not valid for this service."},
    {ERROR_SERVICE_REQUEST_TIMEOUT,
     "The service did not respond to the start or control request in a timely fashion."},
    {ERROR_SERVICE_ALREADY_RUNNING, "An instance of the service is already running."},
    {ERROR_SERVICE_DISABLED,
     "The service cannot be started, either because it is disabled or because it has no "
     "enabled devices associated with it."},
    {ERROR_SERVICE_DOES_NOT_EXIST, "The specified service does not exist as an installed service."},
    {ERROR_SERVICE_CANNOT_ACCEPT_CTRL, "The service cannot accept control messages at this time."},
    {ERROR_SERVICE_NOT_ACTIVE, "The service has not been started."},
    {ERROR_DATABASE_DOES_NOT_EXIST, "The database specified does not exist."},
    {ERROR_SERVICE_SPECIFIC_ERROR, "The service has returned a service-specific error code."},
    {ERROR_SERVICE_MARKED_FOR_DELETE, "The specified service has been marked for deletion."},
    {ERROR_SERVICE_EXISTS, "The specified service already exists."},
};
}  // namespace

// The result points to a string literal, so it stays valid for the whole run and must not be
// freed.
const char* OwnErrorText(DWORD code) {
    for (const OwnText& row : kOwnTexts) {
        // The text test keeps the {0, nullptr} row from matching.
        if (row.Text && row.Code == code) return row.Text;
    }
    return nullptr;
}

}  // namespace vlinux
