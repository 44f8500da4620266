#pragma once
// The image engine's configuration records as the application embeds them in
// its camera records: the engine's own public layouts, under short names.
#include "pixcore/pixcore.h"

using EngineIsothermCore = __thermal_camera_isp_sdk_isotherm_band__;
using EngineIsothermConfigV2 = __thermal_camera_isp_sdk_isotherm_config_param_v2__;
using EnginePoint = __thermal_camera_isp_point__;
using EngineROIConfig = __thermal_camera_isp_sdk_roi_config_param__;
using EngineThermalCorrection = __thermal_camera_isp_sdk_thermal_correction_information__;
