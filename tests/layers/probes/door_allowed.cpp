// The control case of the door probes: a window's copies and edits compile, so the door probes fail for their
// reason.
#include <winsock2.h>

#include "app/camera/thermal_camera.h"

int ReadAndEdit(ThermalCamera& camera, ROIRecord& paint) {
    camera.CopyROIRecord(1, paint);
    camera.EditROI(1, [](CameraROISlot& slot) { slot.record.color = 255; });
    camera.EditIsotherm(0, [](IsothermRecord& isotherm) { isotherm.index = 0; });
    EngineHistogramConfig histogram = camera.ImageHistogramConfig();
    camera.SetImageHistogramConfig(histogram);
    return camera.ROICopy(1).record.color + int(camera.IsothermCopy(0).index);
}
