// The first steps every handle-taking export shares.
#pragma once

#include "ispvar.h"
#include "object_registry.h"

namespace pixcore {

// Handle 0 gives -6, an unknown handle -2; otherwise 2 and the object.
inline int32_t Lookup(uint64_t handle, ISPVAR*& object)
{
    object = nullptr;
    if (handle == 0) return INVALID_PARAM;
    object = FindObject(handle);
    return object ? SUCCESS : ISP_OBJECT_NOT_FOUND;
}

inline bool RoiIndexValid(int index) { return index >= 0 && index < kRoiCount; }
inline bool IsothermIndexValid(int index) { return index >= 0 && index < kIsothermCount; }

} // namespace pixcore
