#include "object_registry.h"

#include <windows.h>

namespace logtrace {
namespace {

struct State {
    State() { ::InitializeCriticalSection(&lock); }
    // No destructor work: the library's exit path still takes the lock after static
    // destructors may have run.
    CRITICAL_SECTION lock;
    // Handles are 64-bit and were never cut to 32 bits: no limit below the full range.
    halvex::HandleTable<DebugObject> objects{~uint64_t{0}};
    std::wstring logFolder;
    LGHANDLE ownObject = 0;
    halvex::HandleOwner globalPipe;
};

State& TheState() {
    static State* state = new State;  // never freed: used up to the last line of process detach
    return *state;
}

}  // namespace

RegistryLock::RegistryLock() { ::EnterCriticalSection(&TheState().lock); }
RegistryLock::~RegistryLock() { ::LeaveCriticalSection(&TheState().lock); }

std::shared_ptr<DebugObject> FindObject(LGHANDLE handle) { return TheState().objects.Find(handle); }

LGHANDLE AddObject(std::shared_ptr<DebugObject> object) {
    const LGHANDLE handle = TheState().objects.Add(std::move(object), ::GetTickCount());
    ::Sleep(1);
    return handle;
}

std::shared_ptr<DebugObject> RemoveObject(LGHANDLE handle) { return TheState().objects.Remove(handle); }

std::vector<std::shared_ptr<DebugObject>> RemoveAllObjects() { return TheState().objects.RemoveAll(); }

void SetLogFolder(std::wstring folder) { TheState().logFolder = std::move(folder); }
const std::wstring& LogFolder() { return TheState().logFolder; }

void SetOwnObject(LGHANDLE handle) { TheState().ownObject = handle; }
LGHANDLE OwnObject() { return TheState().ownObject; }

halvex::HandleOwner& GlobalPipe() { return TheState().globalPipe; }

}  // namespace logtrace
