#include "object_registry.h"

#include <windows.h>

#include "common/handle_table.h"
#include "diagnostics.h"
#include "ispvar.h"

namespace pixcore {
namespace {

CRITICAL_SECTION g_lock;
bool g_lockReady = false;
halvex::HandleTable<ISPVAR>* g_objects = nullptr;

class ListLock {
public:
    ListLock() {
        if (g_lockReady) EnterCriticalSection(&g_lock);
    }
    ~ListLock() {
        if (g_lockReady) LeaveCriticalSection(&g_lock);
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
};

constexpr uint64_t kHandleLimit = 0xFFFFFFFFull;

}  // namespace

void InitialiseRegistry() {
    if (InitializeCriticalSectionAndSpinCount(&g_lock, 1024)) {
        g_lockReady = true;
    } else {
        DebuggerLine(L"[PIXCORE] Failed to InitializeCriticalSectionAndSpinCount (%08X).\r\n",
                     static_cast<unsigned>(GetLastError()));
    }
    g_objects = new halvex::HandleTable<ISPVAR>(kHandleLimit);
}

void ShutdownRegistry(bool processEnding) {
    // Objects still listed when the library is released at run time are destroyed with the table;
    // at process exit the memory goes with the process.
    if (!processEnding) delete g_objects;
    g_objects = nullptr;
    if (g_lockReady) DeleteCriticalSection(&g_lock);
    g_lockReady = false;
}

uint64_t RegisterObject(std::shared_ptr<ISPVAR> object) {
    ISPVAR& listed = *object;
    ListLock lock;
    listed.handle = g_objects->Add(std::move(object), GetTickCount64());
    return listed.handle;
}

std::shared_ptr<ISPVAR> FindObject(uint64_t handle) {
    ListLock lock;
    return g_objects ? g_objects->Find(handle) : nullptr;
}

bool DestroyObject(uint64_t handle) {
    std::shared_ptr<ISPVAR> object;
    {
        ListLock lock;
        if (g_objects) object = g_objects->Remove(handle);
    }
    // Freed outside the list lock: other objects' calls need not wait for it.
    return object != nullptr;
}

}  // namespace pixcore
