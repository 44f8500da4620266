// Must not compile: a window never holds a reference into the camera's ROI slots; it reads a copy and edits
// through the camera's door.
#include <winsock2.h>

#include "app/camera/thermal_camera.h"

CameraROISlot& HeldSlot(ThermalCamera& camera) { return camera.ROI(1); }
