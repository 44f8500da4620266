#include <winsock2.h>

#include "app/camera/outputs/writer_factory.h"

#include "app/camera/outputs/output_png.h"
#include "app/camera/thermal_camera.h"

OutputBase* MakeWriter(ThermalCamera& camera, IROIExportDrawer* rois, const OutputJob& job) {
    switch (job.type) {
    case OutputType::IMAGE:
    case OutputType::ALM_IMAGE: return new OutputPNG(&camera, rois, 0);
    default: return nullptr;
    }
}

std::unique_ptr<IRecorder> MakeRawRecorder(ThermalCamera&, const RawFileSdk*) { return nullptr; }

std::unique_ptr<IRecorder> MakeAviRecorder(ThermalCamera&, IROIExportDrawer*) { return nullptr; }
