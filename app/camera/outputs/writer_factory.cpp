#include <winsock2.h>

#include "app/camera/outputs/writer_factory.h"

#include "app/camera/thermal_camera.h"

OutputBase* MakeWriter(ThermalCamera&, IROIExportDrawer*, const OutputJob&) { return nullptr; }

std::unique_ptr<IRecorder> MakeRawRecorder(ThermalCamera&, const RawFileSdk*) { return nullptr; }

std::unique_ptr<IRecorder> MakeAviRecorder(ThermalCamera&, IROIExportDrawer*) { return nullptr; }
