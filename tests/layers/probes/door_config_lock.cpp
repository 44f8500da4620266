// Must not compile: a window never takes the camera's configuration lock itself.
#include <winsock2.h>

#include "app/camera/thermal_camera.h"
#include "app/foundation/lock.h"

void HeldLock(ThermalCamera& camera) { ScopedLock guard(camera.ConfigLock()); }
