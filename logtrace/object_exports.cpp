// Creating, deleting and configuring debug objects.
#include "logtrace/logtrace.h"

#include "object_registry.h"
#include "object_targets.h"

#include <windows.h>

#include <cwchar>

using namespace logtrace;

extern "C" LGHANDLE LGAPI_CreateObject(const wchar_t* name, int mode, int format, const wchar_t* prefix) {
    if (!name || std::wcslen(name) > kMaxNameChars) return 0;
    if (prefix && std::wcslen(prefix) > kMaxPrefixChars) return 0;
    auto object = std::make_shared<DebugObject>();
    object->name = name;
    object->mode = mode;
    object->format = format;
    if (prefix) object->prefix = prefix;
    // Outside the lock: waiting for a viewer must not hold up other threads' lines.
    if (!OpenTarget(*object)) return 0;
    LGHANDLE handle = 0;
    {
        RegistryLock lock;
        handle = AddObject(std::move(object));
    }
    // Keeps one thread's successive handles on distinct ticks, as they have always been issued.
    ::Sleep(1);
    return handle;
}

extern "C" void LGAPI_DeleteObject(LGHANDLE handle) {
    std::shared_ptr<DebugObject> object;
    {
        RegistryLock lock;
        object = RemoveObject(handle);
    }
    if (!object) return;
    // Waits for a write in progress on this object; a call that found it before the removal
    // then sees it unlisted. The memory goes with the last such call.
    SectionGuard guard(object->lock);
    object->listed = false;
    CloseTarget(*object);
}

// Starting a viewer blocks only this object's callers: the list lock is not held.
extern "C" int LGAPI_SetOutputMode(LGHANDLE handle, int mode) {
    LockedObject object(handle);
    if (!object) return 0;
    CloseTarget(*object);
    object->mode = mode;
    if (OpenTarget(*object)) return 1;
    object->mode = LG_MODE_DEBUGGER;
    return 0;
}

extern "C" int LGAPI_GetOutputMode(LGHANDLE handle) {
    LockedObject object(handle);
    return object ? object->mode : LG_UNKNOWN_MODE;
}

extern "C" int LGAPI_SetOutputFormat(LGHANDLE handle, int format) {
    LockedObject object(handle);
    if (!object) return 0;
    object->format = format;
    return 1;
}

extern "C" int LGAPI_GetOutputFormat(LGHANDLE handle) {
    LockedObject object(handle);
    return object ? object->format : LG_UNKNOWN_FORMAT;
}
