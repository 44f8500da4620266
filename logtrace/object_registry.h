// Process-wide state of the library: the object list in creation order, the log folder,
// the library's own object and the process-wide pipe.
#pragma once

#include "common/handle_table.h"
#include "critical_section.h"
#include "debug_object.h"

#include <memory>
#include <string>
#include <vector>

namespace logtrace {

// The list lock. It is held only for a list operation, never while a file, a pipe or a viewer
// is waited for, and an object's own lock is never taken while it is held (the other order is
// fine).
class RegistryLock {
public:
    RegistryLock();

private:
    SectionGuard guard_;
};

// Callers hold RegistryLock for every call below. A found object stays alive as long as the
// returned pointer does; its fields are used under its own lock (see LockedObject).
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

// A listed object held under its own lock for the scope of the holder; empty when the handle is
// unknown or the object was deleted before its lock was free. Takes the list lock only to find it.
class LockedObject {
public:
    explicit LockedObject(LGHANDLE handle);
    ~LockedObject();
    LockedObject(const LockedObject&) = delete;
    LockedObject& operator=(const LockedObject&) = delete;

    explicit operator bool() const { return object_ != nullptr; }
    DebugObject& operator*() const { return *object_; }
    DebugObject* operator->() const { return object_.get(); }

private:
    std::shared_ptr<DebugObject> object_;
};

// Serialises the records of every object in process-wide pipe mode, so that they reach the
// viewer in the order they were written.
class GlobalPipeLock {
public:
    GlobalPipeLock();

private:
    SectionGuard guard_;
};

// The handle changes only while the library loads and unloads; writes hold GlobalPipeLock.
halvex::HandleOwner& GlobalPipe();

}  // namespace logtrace
