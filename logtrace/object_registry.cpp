#include "object_registry.h"

#include <windows.h>

namespace logtrace {
namespace {

// No destructor work: the library's exit path still runs after static destructors may have run.
struct State {
    CriticalSection listLock;
    // Handles are 64-bit and were never cut to 32 bits: no limit below the full range.
    halvex::HandleTable<DebugObject> objects{~uint64_t{0}};
    std::wstring logFolder;
    LGHANDLE ownObject = 0;
    CriticalSection globalPipeLock;
    halvex::HandleOwner globalPipe;
};

State& TheState() {
    static State* state = new State;  // never freed: used up to the last line of process detach
    return *state;
}

}  // namespace

RegistryLock::RegistryLock() : guard_(TheState().listLock) {}

std::shared_ptr<DebugObject> FindObject(LGHANDLE handle) { return TheState().objects.Find(handle); }

LGHANDLE AddObject(std::shared_ptr<DebugObject> object) {
    return TheState().objects.Add(std::move(object), ::GetTickCount());
}

std::shared_ptr<DebugObject> RemoveObject(LGHANDLE handle) { return TheState().objects.Remove(handle); }

std::vector<std::shared_ptr<DebugObject>> RemoveAllObjects() { return TheState().objects.RemoveAll(); }

void SetLogFolder(std::wstring folder) { TheState().logFolder = std::move(folder); }
const std::wstring& LogFolder() { return TheState().logFolder; }

void SetOwnObject(LGHANDLE handle) { TheState().ownObject = handle; }
LGHANDLE OwnObject() { return TheState().ownObject; }

LockedObject::LockedObject(LGHANDLE handle) {
    {
        RegistryLock lock;
        object_ = FindObject(handle);
    }
    if (!object_) return;
    object_->lock.Enter();
    if (!object_->listed) {
        object_->lock.Leave();
        object_.reset();
    }
}

LockedObject::~LockedObject() {
    if (object_) object_->lock.Leave();
}

GlobalPipeLock::GlobalPipeLock() : guard_(TheState().globalPipeLock) {}

halvex::HandleOwner& GlobalPipe() { return TheState().globalPipe; }

}  // namespace logtrace
