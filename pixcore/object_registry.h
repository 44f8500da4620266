// The module's list of engine objects, in order of creation, behind one lock.
#pragma once

#include <cstdint>

namespace pixcore {

class ISPVAR;

void InitialiseRegistry();
void ShutdownRegistry(bool processEnding);

// Issues the object's handle (the low 32 bits of the tick count, or one more than the largest listed
// or last issued handle when the tick is taken, 0 or not above the last issued) and appends the object.
void RegisterObject(ISPVAR* object);
// The same with the tick count given, so the issue rules can be checked without waiting on the clock.
void RegisterObjectAt(ISPVAR* object, uint64_t tick);
// The listed object with this handle, or null. The lock is held only for the search.
ISPVAR* FindObject(uint64_t handle);
// Unlinks and destroys the object under the lock; false when no object has the handle.
bool DestroyObject(uint64_t handle);

} // namespace pixcore
