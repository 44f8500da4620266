// Process-wide state of the library: the object list in creation order, the log folder,
// the library's own object and the process-wide pipe.
#pragma once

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
DebugObject* FindObject(LGHANDLE handle);
// Gives the object a handle unique in the list (the tick count, or one above the largest handle
// when that is taken or zero) and appends it; returns the handle.
LGHANDLE AddObject(std::unique_ptr<DebugObject> object);
std::unique_ptr<DebugObject> RemoveObject(LGHANDLE handle);
std::vector<std::unique_ptr<DebugObject>> RemoveAllObjects();

void SetLogFolder(std::wstring folder);
const std::wstring& LogFolder();

void SetOwnObject(LGHANDLE handle);
LGHANDLE OwnObject();

FileHandle& GlobalPipe();

}  // namespace logtrace
