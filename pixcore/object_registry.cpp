#include "object_registry.h"

#include <windows.h>

#include <list>

#include "diagnostics.h"
#include "ispvar.h"

namespace pixcore {
namespace {

CRITICAL_SECTION g_lock;
bool g_lockReady = false;
std::list<ISPVAR*>* g_objects = nullptr;
// The last handle given out, so a deleted handle is never issued again.
uint64_t g_lastIssued = 0;

class ListLock {
public:
    ListLock() { if (g_lockReady) EnterCriticalSection(&g_lock); }
    ~ListLock() { if (g_lockReady) LeaveCriticalSection(&g_lock); }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
};

constexpr uint64_t kHandleLimit = 0xFFFFFFFFull;

} // namespace

void InitialiseRegistry()
{
    if (InitializeCriticalSectionAndSpinCount(&g_lock, 1024)) {
        g_lockReady = true;
    } else {
        DebuggerLine(L"[PIXCORE] Failed to InitializeCriticalSectionAndSpinCount (%08X).\r\n",
                     static_cast<unsigned>(GetLastError()));
    }
    g_objects = new std::list<ISPVAR*>();
}

void ShutdownRegistry(bool processEnding)
{
    // Objects still listed when the library is released at run time are destroyed with the list;
    // at process exit the memory goes with the process.
    if (g_objects) {
        if (!processEnding) {
            for (ISPVAR* object : *g_objects) delete object;
        }
        delete g_objects;
        g_objects = nullptr;
    }
    if (g_lockReady) DeleteCriticalSection(&g_lock);
    g_lockReady = false;
}

void RegisterObject(ISPVAR* object) { RegisterObjectAt(object, GetTickCount64()); }

void RegisterObjectAt(ISPVAR* object, uint64_t tick)
{
    uint64_t handle = tick & kHandleLimit;
    ListLock lock;
    // The tick count names a handle, but a handle not above the last one issued could be a deleted
    // one: a client still holding it must get "object not found", not reach a newer object.
    bool collision = handle == 0 || handle <= g_lastIssued;
    uint64_t largest = handle > g_lastIssued ? handle : g_lastIssued;
    for (const ISPVAR* other : *g_objects) {
        if (other->handle == handle) collision = true;
        if (other->handle > largest) largest = other->handle;
    }
    if (collision) {
        handle = largest + 1;
        if (handle > kHandleLimit) {
            // Every value up to 2^32 - 1 is taken at the top: the smallest free one instead.
            for (handle = 1;; ++handle) {
                bool taken = false;
                for (const ISPVAR* other : *g_objects) taken = taken || other->handle == handle;
                if (!taken) break;
            }
        }
    }
    object->handle = handle;
    if (handle > g_lastIssued) g_lastIssued = handle;
    g_objects->push_back(object);
}

ISPVAR* FindObject(uint64_t handle)
{
    ListLock lock;
    if (!g_objects) return nullptr;
    for (ISPVAR* object : *g_objects) {
        if (object->handle == handle) return object;
    }
    return nullptr;
}

bool DestroyObject(uint64_t handle)
{
    ListLock lock;
    if (!g_objects) return false;
    for (auto it = g_objects->begin(); it != g_objects->end(); ++it) {
        if ((*it)->handle == handle) {
            delete *it;
            g_objects->erase(it);
            return true;
        }
    }
    return false;
}

} // namespace pixcore
