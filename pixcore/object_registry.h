// The module's table of engine objects, in order of creation, behind one lock.
#pragma once

#include <cstdint>
#include <memory>

namespace pixcore {

class ISPVAR;

void InitialiseRegistry();
void ShutdownRegistry(bool processEnding);

// Lists the object and sets its handle: the low 32 bits of the tick count, unless that handle is taken
// or not above every handle issued before (common/handle_table.h).
uint64_t RegisterObject(std::shared_ptr<ISPVAR> object);
// The listed object with this handle, or null. The lock is held only for the search; the object stays
// alive for as long as the caller holds it, even when its handle is deleted meanwhile.
std::shared_ptr<ISPVAR> FindObject(uint64_t handle);
// Unlinks the object; it is destroyed here, or by the last call still using it. False when no object
// has the handle.
bool DestroyObject(uint64_t handle);

}  // namespace pixcore
