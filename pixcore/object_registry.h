// The module's list of engine objects, in order of creation, behind one lock.
#pragma once

#include <cstdint>

namespace pixcore {

class ISPVAR;

void InitialiseRegistry();
void ShutdownRegistry(bool processEnding);

// Issues the object's handle (the low 32 bits of the tick count, or one more than the largest listed
// handle on a collision) and appends the object.
void RegisterObject(ISPVAR* object);
// The listed object with this handle, or null. The lock is held only for the search.
ISPVAR* FindObject(uint64_t handle);
// Unlinks and destroys the object under the lock; false when no object has the handle.
bool DestroyObject(uint64_t handle);

} // namespace pixcore
