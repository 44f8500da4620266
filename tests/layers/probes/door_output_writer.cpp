// Must not compile: an output writer reads the camera through its door, as a window does; it never holds a
// reference into the ROI slots. Built once under the name of each writer, so that a friend declaration of any
// one of them lets its probe through.
#include <winsock2.h>

#include "app/camera/thermal_camera.h"

class HALVEX_PROBE_WRITER {
public:
    static CameraROISlot& HeldSlot(ThermalCamera& camera) { return camera.ROI(1); }
};
