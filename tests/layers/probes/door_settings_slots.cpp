// Must not compile: the settings store's way to the records is no way round the door for a window.
#include <winsock2.h>

#include "app/camera/thermal_camera.h"

ROISlot& HeldSlot(ThermalCamera& camera) { return camera.GetROISlot(1); }
