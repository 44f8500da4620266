// Process-wide state of the library: the object list in creation order, the log folder,
// the library's own object and the process-wide pipe.
#pragma once

#include "common/handle_table.h"
#include "debug_object.h"

#include <memory>
#include <string>
#include <vector>

namespace logtrace {

// Recursive: a failed pipe write reports through the library's own object while the
// writer still holds the lock.
class RegistryLock {
public:
    RegistryLock();
    ~RegistryLock();
    RegistryLock(const RegistryLock&) = delete;
    RegistryLock& operator=(const RegistryLock&) = delete;
};

// Callers hold RegistryLock for every call below and for as long as they use a found object.
std::shared_ptr<DebugObject> FindObject(LGHANDLE handle);
// Lists the object under the tick count, or under a handle never issued before when that one is
// taken, zero or was issued already; returns the handle.
LGHANDLE AddObject(std::shared_ptr<DebugObject> object);
std::shared_ptr<DebugObject> RemoveObject(LGHANDLE handle);
std::vector<std::shared_ptr<DebugObject>> RemoveAllObjects();

void SetLogFolder(std::wstring folder);
const std::wstring& LogFolder();

void SetOwnObject(LGHANDLE handle);
LGHANDLE OwnObject();

halvex::HandleOwner& GlobalPipe();

}  // namespace logtrace
