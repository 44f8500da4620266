#pragma once
// The writers of the job kinds and the two recorders, made for the real application.
#include "app/camera/outputs/output_jobs.h"
#include "app/camera/outputs/recorder.h"

#include <memory>

class ThermalCamera;
struct RawFileSdk;

// The writer of the job's type, or null for a type without one or a ROI or isotherm index out of range.
OutputBase* MakeWriter(ThermalCamera& camera, const OutputJob& job);
class CameraAlarms;
std::unique_ptr<IRecorder> MakeRawRecorder(ThermalCamera& camera, const RawFileSdk* sdk, CameraAlarms* alarms);
std::unique_ptr<IRecorder> MakeAviRecorder(ThermalCamera& camera);
