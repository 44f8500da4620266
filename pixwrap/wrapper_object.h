// The object every Pixwrap caller holds: the back end and the engine's handle.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pixwrap {

#pragma pack(push, 1)
struct WrapperObject {
    int32_t backEnd;        // 0 = CPU, the only back end
    uint64_t engineHandle;  // from PXCORE_CreateObject
};
#pragma pack(pop)
static_assert(sizeof(WrapperObject) == 12, "wrapper layout");
static_assert(offsetof(WrapperObject, engineHandle) == 4, "wrapper layout");

void* ModuleHandle();

}  // namespace pixwrap
