/*
 * Turns a job's type into a newly allocated writer and makes the raw and AVI recorders behind
 * IRecorder, so that callers need none of the concrete output classes. No state is kept between
 * calls.
 */
#include <winsock2.h>

#include "app/camera/outputs/writer_factory.h"

#include "app/camera/outputs/output_avi.h"
#include "app/camera/outputs/output_csv.h"
#include "app/camera/outputs/output_png.h"
#include "app/camera/outputs/output_raw.h"
#include "app/camera/thermal_camera.h"

OutputBase* MakeWriter(ThermalCamera& camera, const OutputJob& job) {
    switch (job.type) {
        case OutputType::IMAGE:
        case OutputType::ALM_IMAGE: return new OutputPNG(&camera, 0);
        case OutputType::CSV:
        case OutputType::ALM_CSV: return new OutputCSV(&camera);
        case OutputType::ISO_CSV:
            // Here job.roi is an isotherm index, so it has a limit of its own.
            return job.roi >= 0 && job.roi < kIsothermCount ? new OutputISOCSV(&camera, job.roi) : nullptr;
        default: break;
    }
    // Tested only for the types left over: image and CSV jobs have returned by now, whatever their
    // job.roi holds.
    if (job.roi < 0 || job.roi >= kROISlotCount) return nullptr;
    switch (job.type) {
        case OutputType::STAT_CSV:
        case OutputType::ALM_STAT_CSV: return new OutputROIStatisticCSV(&camera, job.roi);
        case OutputType::ROI_CSV:
        case OutputType::ALM_ROI_CSV: return new OutputROICSV(&camera, job.roi);
        default: return nullptr;
    }
}

std::unique_ptr<IRecorder> MakeRawRecorder(ThermalCamera& camera, const RawFileSdk* sdk, CameraAlarms* alarms) {
    return std::make_unique<OutputRAW>(camera, sdk, alarms);
}

std::unique_ptr<IRecorder> MakeAviRecorder(ThermalCamera& camera) {
    return std::make_unique<OutputAVI>(camera);
}
