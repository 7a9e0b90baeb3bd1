/*
 * Keeps the live objects in a mutex-guarded map keyed by their own address, so that address
 * doubles as the handle value. Registering moves ownership into the map, lookup lends a raw
 * pointer, and release destroys the object. A pointer from lookup is usable only until its handle
 * is released.
 */
#include "platform/linux/Handles.h"

#include <mutex>
#include <unordered_map>

namespace vlinux {

namespace {
struct Table {
    std::mutex Lock;
    std::unordered_map<HANDLE, std::unique_ptr<HandleObject>> Objects;
};
Table& Handles() {
    static Table table;
    return table;
}
}  // namespace

HANDLE RegisterHandle(std::unique_ptr<HandleObject> object) {
    if (!object) return nullptr;
    // Taken before the move below empties the pointer.
    HANDLE handle = object.get();
    Table& table = Handles();
    std::lock_guard<std::mutex> guard(table.Lock);
    table.Objects[handle] = std::move(object);
    return handle;
}

HandleObject* LookupHandle(HANDLE handle) {
    Table& table = Handles();
    std::lock_guard<std::mutex> guard(table.Lock);
    const auto it = table.Objects.find(handle);
    return it == table.Objects.end() ? nullptr : it->second.get();
}

bool ReleaseHandle(HANDLE handle) {
    // Declared outside the locked block so that a destructor which uses the table itself cannot
    // deadlock.
    std::unique_ptr<HandleObject> object;
    {
        Table& table = Handles();
        std::lock_guard<std::mutex> guard(table.Lock);
        const auto it = table.Objects.find(handle);
        if (it == table.Objects.end()) return false;
        object = std::move(it->second);
        table.Objects.erase(it);
    }
    return true;  // the object is destroyed here, outside the lock
}

}  // namespace vlinux
