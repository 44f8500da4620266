#include "object_registry.h"

#include <windows.h>

#include <algorithm>
#include <list>

namespace logtrace {
namespace {

struct State {
    State() { ::InitializeCriticalSection(&lock); }
    // No destructor work: the library's exit path still takes the lock after static
    // destructors may have run.
    CRITICAL_SECTION lock;
    std::list<std::unique_ptr<DebugObject>> objects;
    std::wstring logFolder;
    LGHANDLE ownObject = 0;
    LGHANDLE lastIssued = 0;
    FileHandle globalPipe;
};

State& TheState() {
    static State* state = new State;  // never freed: used up to the last line of process detach
    return *state;
}

// The tick count names a handle, but a deleted handle is never issued again: a
// client still holding it must get "unknown handle", not reach a newer object.
LGHANDLE UniqueHandle(LGHANDLE candidate) {
    State& state = TheState();
    const bool taken = std::any_of(state.objects.begin(), state.objects.end(),
                                   [&](const auto& o) { return o->handle == candidate; });
    if (candidate == 0 || taken || candidate <= state.lastIssued) {
        LGHANDLE largest = state.lastIssued;
        for (const auto& o : state.objects) largest = std::max(largest, o->handle);
        candidate = largest + 1;
    }
    state.lastIssued = candidate;
    return candidate;
}

}  // namespace

RegistryLock::RegistryLock() { ::EnterCriticalSection(&TheState().lock); }
RegistryLock::~RegistryLock() { ::LeaveCriticalSection(&TheState().lock); }

DebugObject* FindObject(LGHANDLE handle) {
    for (const auto& o : TheState().objects)
        if (o->handle == handle) return o.get();
    return nullptr;
}

LGHANDLE AddObject(std::unique_ptr<DebugObject> object) {
    object->handle = UniqueHandle(::GetTickCount());
    ::Sleep(1);
    const LGHANDLE handle = object->handle;
    TheState().objects.push_back(std::move(object));
    return handle;
}

std::unique_ptr<DebugObject> RemoveObject(LGHANDLE handle) {
    auto& objects = TheState().objects;
    auto it = std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o->handle == handle; });
    if (it == objects.end()) return nullptr;
    std::unique_ptr<DebugObject> object = std::move(*it);
    objects.erase(it);
    return object;
}

std::vector<std::unique_ptr<DebugObject>> RemoveAllObjects() {
    std::vector<std::unique_ptr<DebugObject>> all;
    for (auto& o : TheState().objects) all.push_back(std::move(o));
    TheState().objects.clear();
    return all;
}

void SetLogFolder(std::wstring folder) { TheState().logFolder = std::move(folder); }
const std::wstring& LogFolder() { return TheState().logFolder; }

void SetOwnObject(LGHANDLE handle) { TheState().ownObject = handle; }
LGHANDLE OwnObject() { return TheState().ownObject; }

FileHandle& GlobalPipe() { return TheState().globalPipe; }

}  // namespace logtrace
